// Finding the JSON stretches of a menu file in one pass, however its brackets are (un)balanced.
#include "features/offline_desktop/data/offline_menu_import.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace offline_menu_import {
namespace {

// Where a scan stands: between values, inside a JSON string, or right after a backslash in one.
enum class ScanState : quint8 { Outside, InString, Escaped };

ScanState after(ScanState state, char c) {
    switch (state) {
    case ScanState::Outside:
        return c == '"' ? ScanState::InString : ScanState::Outside;
    case ScanState::InString:
        if (c == '\\') {
            return ScanState::Escaped;
        }
        return c == '"' ? ScanState::Outside : ScanState::InString;
    case ScanState::Escaped:
        return ScanState::InString;
    }
    return state;
}

bool isSpecial(char c) {
    return c == '{' || c == '[' || c == '}' || c == ']' || c == '"' || c == '\\';
}

constexpr quint16 kNestingCap = std::numeric_limits<quint16>::max();

quint16 oneDeeper(quint16 nesting) {
    return nesting == kNestingCap ? nesting : quint16(nesting + 1);
}

// The open brackets of scans that agree on where the strings are. Every bracket of `open` lies
// above every stack of `below`: a closer that finds `open` empty reaches each of those.
struct OpenBrackets {
    std::vector<qint32> open;
    std::vector<quint16> nested; // for each of `open`: the deepest nesting inside it so far
    quint16 nestedAbove = 0;     // the deepest nesting of brackets gone from above `below`
    std::vector<std::unique_ptr<OpenBrackets>> below; // none of them without open brackets

    bool isEmpty() const { return open.empty() && below.empty(); }
};

// The scans from every opening bracket at once. A scan from one bracket keeps a stack of open
// brackets and skips strings; scans that reach a position in the same string state read the
// rest alike, so they share one stack from there on (at most three exist: one per state). Two
// that meet keep their old brackets in separate stacks below the shared one. Every bracket is
// pushed and popped once, so the pass is linear in the text.
class BracketPairing {
public:
    explicit BracketPairing(QByteArrayView text) : _text(text) {}

    QList<BalancedStretch> run() {
        for (qsizetype i = 0; i < _text.size(); ++i) {
            const char c = _text.at(i);
            if (!isSpecial(c) && !_escaped) {
                continue;
            }
            const qint32 position = qint32(i);
            if ((c == '{' || c == '[') && !hasGroupOutside()) {
                _groups.push_back({ScanState::Outside, std::make_unique<OpenBrackets>()});
            }
            for (Group& group : _groups) {
                if (group.state == ScanState::Outside) {
                    if (c == '{' || c == '[') {
                        group.brackets->open.push_back(position);
                        group.brackets->nested.push_back(0);
                    } else if (c == '}' || c == ']') {
                        close(*group.brackets, position);
                    }
                }
                group.state = after(group.state, c);
            }
            settleGroups();
        }
        std::sort(
            _found.begin(), _found.end(),
            [](const BalancedStretch& a, const BalancedStretch& b) { return a.start < b.start; });
        return _found;
    }

private:
    struct Group {
        ScanState state;
        std::unique_ptr<OpenBrackets> brackets;
    };

    bool hasGroupOutside() const {
        return std::any_of(_groups.cbegin(), _groups.cend(),
                           [](const Group& group) { return group.state == ScanState::Outside; });
    }

    // Pops the top bracket of `brackets` (which has one) for the closer at `position`; false
    // when they do not pair, which ends every scan of `brackets` without a stretch.
    bool pair(OpenBrackets& brackets, qint32 position) {
        const qint32 start = brackets.open.back();
        const quint16 nested = brackets.nested.back();
        brackets.open.pop_back();
        brackets.nested.pop_back();
        const char opener = _text.at(start);
        const char closer = _text.at(position);
        if ((opener == '{') != (closer == '}')) {
            return false;
        }
        _found.push_back({start, position, int(nested) + 1});
        quint16& outer = brackets.open.empty() ? brackets.nestedAbove : brackets.nested.back();
        outer = std::max(outer, oneDeeper(nested));
        return true;
    }

    void close(OpenBrackets& brackets, qint32 position) {
        if (!brackets.open.empty()) {
            if (!pair(brackets, position)) {
                brackets = OpenBrackets();
            }
            return;
        }
        std::vector<std::unique_ptr<OpenBrackets>> kept;
        for (std::unique_ptr<OpenBrackets>& stack : brackets.below) {
            stack->nested.back() = std::max(stack->nested.back(), brackets.nestedAbove);
            if (!pair(*stack, position)) {
                continue;
            }
            if (!stack->open.empty()) {
                kept.push_back(std::move(stack));
                continue;
            }
            raise(*stack, kept);
        }
        brackets.below = std::move(kept);
    }

    // Moves the stacks below `emptied` (which has no open bracket left) into `into`.
    static void raise(OpenBrackets& emptied, std::vector<std::unique_ptr<OpenBrackets>>& into) {
        for (std::unique_ptr<OpenBrackets>& stack : emptied.below) {
            stack->nested.back() = std::max(stack->nested.back(), emptied.nestedAbove);
            into.push_back(std::move(stack));
        }
        emptied.below.clear();
    }

    // Drops groups whose scans all ended and joins groups in the same state.
    void settleGroups() {
        std::erase_if(_groups, [](const Group& group) { return group.brackets->isEmpty(); });
        for (std::size_t a = 0; a < _groups.size(); ++a) {
            for (std::size_t b = a + 1; b < _groups.size();) {
                if (_groups[a].state != _groups[b].state) {
                    ++b;
                    continue;
                }
                auto joined = std::make_unique<OpenBrackets>();
                for (std::unique_ptr<OpenBrackets>* part :
                     {&_groups[a].brackets, &_groups[b].brackets}) {
                    if ((*part)->open.empty()) {
                        raise(**part, joined->below);
                    } else {
                        joined->below.push_back(std::move(*part));
                    }
                }
                _groups[a].brackets = std::move(joined);
                _groups.erase(_groups.begin() + std::ptrdiff_t(b));
            }
        }
        _escaped = std::any_of(_groups.cbegin(), _groups.cend(), [](const Group& group) {
            return group.state == ScanState::Escaped;
        });
    }

    QByteArrayView _text;
    std::vector<Group> _groups;
    bool _escaped = false;
    QList<BalancedStretch> _found;
};

} // namespace

QList<BalancedStretch> _findBalancedJsonStretches(QByteArrayView text) {
    // Positions are kept in 32 bits; an import is far smaller.
    if (text.size() > std::numeric_limits<qint32>::max()) {
        return {};
    }
    return BracketPairing(text).run();
}

QList<QByteArrayView> _extractMenuImportCandidates(QByteArrayView text) {
    QList<QByteArrayView> candidates;
    std::unordered_set<std::string_view> seen{std::string_view(text.data(), size_t(text.size()))};
    for (const BalancedStretch& stretch : _findBalancedJsonStretches(text)) {
        // Nesting the JSON reader refuses could never be decoded.
        if (stretch.depth > kJsonNestingLimit) {
            continue;
        }
        const QByteArrayView candidate =
            text.sliced(stretch.start, stretch.end - stretch.start + 1);
        if (seen.insert(std::string_view(candidate.data(), size_t(candidate.size()))).second) {
            candidates << candidate;
        }
    }
    return candidates;
}

} // namespace offline_menu_import
