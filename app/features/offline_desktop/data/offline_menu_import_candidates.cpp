// Finding the JSON stretches of a menu file in one pass, however its brackets are (un)balanced.
#include "features/offline_desktop/data/offline_menu_import.h"

#include <algorithm>
#include <iterator>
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

// A stack in blocks that double up to 64K values: it grows as long as the text without moving
// what it holds, with few allocations, and stays small when it holds little.
template <typename T> class BlockStack {
public:
    bool empty() const { return _blocks.empty() || (_top == 0 && _blocks.front().empty()); }
    T& back() { return _blocks[_top].back(); }
    T back() const { return _blocks[_top].back(); }
    void push_back(T value) {
        if (_blocks.empty()) {
            addBlock(kFirstBlock);
        } else if (_blocks[_top].size() == _blocks[_top].capacity()) {
            ++_top;
            if (_top == _blocks.size()) {
                addBlock(std::min(_blocks.back().capacity() * 2, kLargestBlock));
            }
        }
        _blocks[_top].push_back(value);
    }
    // Emptied blocks are kept for the next pushes.
    void pop_back() {
        _blocks[_top].pop_back();
        if (_blocks[_top].empty() && _top > 0) {
            --_top;
        }
    }

private:
    static constexpr std::size_t kFirstBlock = 16;
    static constexpr std::size_t kLargestBlock = 65536;

    void addBlock(std::size_t capacity) {
        _blocks.emplace_back();
        _blocks.back().reserve(capacity);
    }

    std::vector<std::vector<T>> _blocks;
    std::size_t _top = 0;
};

// The open brackets of scans that agree on where the strings are. Every bracket of `open` lies
// above every stack of `below`: a closer that finds `open` empty reaches each of those.
struct OpenBrackets {
    // The positions of the open brackets, each followed by -1 - n once the brackets inside it
    // have nested n deep: four bytes for most brackets of the largest file.
    BlockStack<qint32> open;
    quint16 nestedAbove = 0; // the deepest nesting of brackets gone from above `below`
    std::vector<std::unique_ptr<OpenBrackets>> below; // none of them without open brackets

    bool hasOpen() const { return !open.empty(); }
    void push(qint32 position) { open.push_back(position); }
    // The top bracket's position and how deeply brackets nested inside it; removes it.
    std::pair<qint32, quint16> pop() {
        quint16 nested = 0;
        if (open.back() < 0) {
            nested = quint16(-1 - open.back());
            open.pop_back();
        }
        const qint32 position = open.back();
        open.pop_back();
        return {position, nested};
    }
    // Brackets nested `nested` deep inside the top bracket.
    void nestInTop(quint16 nested) {
        if (nested == 0) {
            return;
        }
        if (open.back() < 0) {
            open.back() = std::min(open.back(), qint32(-1 - nested));
        } else {
            open.push_back(-1 - qint32(nested));
        }
    }

    OpenBrackets() = default;
    OpenBrackets(const OpenBrackets&) = delete;
    OpenBrackets& operator=(const OpenBrackets&) = delete;
    OpenBrackets(OpenBrackets&&) = default;
    OpenBrackets& operator=(OpenBrackets&&) = default;
    // Stacks below stacks can be as many as the text is long: they go one by one, not
    // recursively.
    ~OpenBrackets() {
        std::vector<std::unique_ptr<OpenBrackets>> pending = std::move(below);
        while (!pending.empty()) {
            const std::unique_ptr<OpenBrackets> stack = std::move(pending.back());
            pending.pop_back();
            std::move(stack->below.begin(), stack->below.end(), std::back_inserter(pending));
            stack->below.clear();
        }
    }

    bool isEmpty() const { return !hasOpen() && below.empty(); }
};

// The scans from every opening bracket at once. A scan from one bracket keeps a stack of open
// brackets and skips strings; scans that reach a position in the same string state read the
// rest alike, so they share one stack from there on (at most three exist: one per state). Two
// that meet keep their old brackets in separate stacks below the shared one. Every bracket is
// pushed and popped once, so the pass is linear in the text.
class BracketPairing {
public:
    BracketPairing(QByteArrayView text, int deepest) : _text(text), _deepest(deepest) {}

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
                        group.brackets->push(position);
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
        const auto [start, nested] = brackets.pop();
        const char opener = _text.at(start);
        const char closer = _text.at(position);
        if ((opener == '{') != (closer == '}')) {
            return false;
        }
        if (int(nested) + 1 <= _deepest) {
            _found.push_back({start, position, int(nested) + 1});
        }
        if (brackets.hasOpen()) {
            brackets.nestInTop(oneDeeper(nested));
        } else {
            brackets.nestedAbove = std::max(brackets.nestedAbove, oneDeeper(nested));
        }
        return true;
    }

    void close(OpenBrackets& brackets, qint32 position) {
        if (brackets.hasOpen()) {
            if (!pair(brackets, position)) {
                brackets = OpenBrackets();
            }
            return;
        }
        std::vector<std::unique_ptr<OpenBrackets>> kept;
        for (std::unique_ptr<OpenBrackets>& stack : brackets.below) {
            stack->nestInTop(brackets.nestedAbove);
            if (!pair(*stack, position)) {
                continue;
            }
            if (stack->hasOpen()) {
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
            stack->nestInTop(emptied.nestedAbove);
            into.push_back(std::move(stack));
        }
        emptied.below.clear();
    }

    // Drops groups whose scans all ended and joins groups in the same state.
    void settleGroups() {
        if (_groups.size() == 1) { // the usual case: every scan agrees on the strings
            if (_groups.front().brackets->isEmpty()) {
                _groups.clear();
            }
            _escaped = !_groups.empty() && _groups.front().state == ScanState::Escaped;
            return;
        }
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
                    if (!(*part)->hasOpen()) {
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
    int _deepest;
    std::vector<Group> _groups;
    bool _escaped = false;
    QList<BalancedStretch> _found;
};

} // namespace

QList<BalancedStretch> _findBalancedJsonStretches(QByteArrayView text, int deepest) {
    // Positions are kept in 32 bits; an import is far smaller.
    if (text.size() > std::numeric_limits<qint32>::max()) {
        return {};
    }
    return BracketPairing(text, deepest).run();
}

QList<QByteArrayView> _extractMenuImportCandidates(QByteArrayView text) {
    // A repeat of a short stretch costs less to decode again than to remember.
    constexpr qsizetype kRemembered = 256;
    QList<QByteArrayView> candidates;
    std::unordered_set<std::string_view> seen{std::string_view(text.data(), size_t(text.size()))};
    // Nesting the JSON reader refuses could never be decoded.
    for (const BalancedStretch& stretch : _findBalancedJsonStretches(text, kJsonNestingLimit)) {
        const QByteArrayView candidate =
            text.sliced(stretch.start, stretch.end - stretch.start + 1);
        if (candidate.size() < kRemembered ||
            seen.insert(std::string_view(candidate.data(), size_t(candidate.size()))).second) {
            candidates << candidate;
        }
    }
    return candidates;
}

} // namespace offline_menu_import
