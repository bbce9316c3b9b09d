/*
 * Implements how providers are built, invalidated and disposed, how Refs stay valid, and how the
 * container creates elements. ensureBuilt builds an element once, refuses cycles and disposed
 * containers, and records the build order. Invalidation drops an element's state by running its
 * disposers and cutting its dependency links. It then rebuilds and notifies at once when a live
 * listener exists, and otherwise only invalidates dependants, which rebuild on their next read. A
 * Ref is tied to one generation of its element, so a stale Ref registers nothing and runs its
 * disposers at once.
 */
#include "platform/providers/provider_container.h"

#include <algorithm>
#include <map>
#include <string>

#include <QDebug>

namespace providers_detail {

namespace {
// Filled while the program's globals are constructed and by family members on first use, so
// only ever from one thread at a time.
std::map<std::string, int, std::less<>>& declaredNames() {
    // std::less<> lets find() take a string_view without building a std::string.
    static std::map<std::string, int, std::less<>> names;
    return names;
}
} // namespace

void declareName(const char* name) {
    // Counted because names repeat: a family declares its name once, and each of its members
    // declares the same name again, so a family with two members holds a count of 3.
    ++declaredNames()[name];
}

void forgetName(const char* name) {
    auto& names = declaredNames();
    // An unknown name is ignored. A name stays declared until its last holder is destroyed.
    if (auto it = names.find(std::string_view(name)); it != names.end() && --it->second == 0) {
        names.erase(it);
    }
}

ElementBase::ElementBase(ProviderContainer& container, const ProviderBase& provider)
    : _container(container), _provider(provider) {}

ElementBase::~ElementBase() = default;

void ElementBase::ensureBuilt() {
    if (_built) {
        return;
    }
    if (_container.isDisposed()) {
        throw ProviderError(std::string("provider read after its container was disposed: ") +
                            _provider.name());
    }
    // A factory that reads its own provider re-enters here while _building is still set.
    if (_building) {
        throw ProviderError(std::string("provider depends on itself: ") + _provider.name());
    }
    _building = true;
    try {
        build();
    } catch (...) {
        _building = false;
        disposeState();
        throw;
    }
    _building = false;
    _built = true;
    // Dependencies read inside build() finish first and are recorded first, so they come before
    // this element in the container's order.
    _container.recordBuilt(this);
}

void ElementBase::disposeState() {
    // Every Ref made for the old build stops being mounted, and an async result from that build is
    // dropped when it arrives.
    ++_generation;
    // Callbacks may read other providers; take them out first so re-entry sees a clean list.
    auto disposers = std::move(_disposers);
    _disposers.clear();
    // The disposers run in reverse order of registration.
    for (auto it = disposers.rbegin(); it != disposers.rend(); ++it) {
        (*it)();
    }
    // After this, a change in a former dependency no longer reaches this element. A new build adds
    // the links again.
    for (ElementBase* dependency : _dependencies) {
        auto& list = dependency->_dependants;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    _dependencies.clear();
    clearValue();
    _built = false;
}

void ElementBase::invalidate() {
    // An element that was never built has nothing to drop, and a disposed container rebuilds
    // nothing.
    if (!_built || _container.isDisposed()) {
        return;
    }
    disposeState();
    // notifyChanged() also invalidates dependants, so both branches reach them.
    if (hasListeners()) {
        rebuildForListeners();
        notifyChanged();
    } else {
        invalidateDependants();
    }
}

void ElementBase::reset() {
    if (_container.isDisposed()) {
        return;
    }
    // Also when not built: an element invalidated without listeners still keeps its last state.
    forgetKeptValue();
    invalidate();
}

void ElementBase::notifyChanged() {
    // Copy: a listener may add or remove listeners.
    auto listeners = _listeners;
    for (const auto& listener : listeners) {
        // The watched context was destroyed: its QPointer is null. A listener without a context
        // always runs.
        if (listener.hasContext && !listener.context) {
            continue;
        }
        listener.callback();
    }
    // Dead listeners are pruned only after the loop, because callbacks may change the list.
    _listeners.erase(std::remove_if(_listeners.begin(), _listeners.end(),
                                    [](const Listener& l) { return l.hasContext && !l.context; }),
                     _listeners.end());
    invalidateDependants();
}

void ElementBase::invalidateDependants() {
    // Copied, because each dependant's invalidate() removes it from this list.
    auto dependants = _dependants;
    for (ElementBase* dependant : dependants) {
        dependant->invalidate();
    }
}

int ElementBase::addListener(QObject* context, std::function<void()> callback) {
    // Ids start at 1 and only grow, so an id is never reused within one element.
    int id = _nextListenerId++;
    _listeners.push_back(Listener{id, context, context != nullptr, std::move(callback)});
    return id;
}

void ElementBase::removeListener(int id) {
    _listeners.erase(std::remove_if(_listeners.begin(), _listeners.end(),
                                    [id](const Listener& l) { return l.id == id; }),
                     _listeners.end());
}

bool ElementBase::hasListeners() const {
    // Listeners whose context has died do not count, so an element watched only by destroyed
    // objects rebuilds lazily.
    return std::any_of(_listeners.begin(), _listeners.end(),
                       [](const Listener& l) { return !l.hasContext || l.context; });
}

void ElementBase::addDependency(ElementBase* dependency) {
    // Watching the same provider twice in one build adds one link.
    if (std::find(_dependencies.begin(), _dependencies.end(), dependency) != _dependencies.end()) {
        return;
    }
    _dependencies.push_back(dependency);
    dependency->_dependants.push_back(this);
}

void ElementBase::dispose() {
    if (_built) {
        disposeState();
    }
    // Expiring the token unmounts every Ref, makes async computations drop their results, and
    // makes a waiting future() throw.
    _alive.reset();
    _listeners.clear();
    _dependants.clear();
}

} // namespace providers_detail

Ref::Ref(providers_detail::ElementBase& element)
    : _element(&element)
    , _alive(element.aliveToken())
    , _container(&element.container())
    , _generation(element.generation()) {}

ProviderContainer& Ref::container() const {
    if (_alive.expired() || _container->isDisposed()) {
        throw ProviderError("provider used after its container was disposed");
    }
    return *_container;
}

providers_detail::ElementBase* Ref::element() const {
    if (!mounted()) {
        return nullptr;
    }
    return _element;
}

// For example, a Ref made at generation 2 stops being mounted once invalidation moves the element
// to generation 3.
bool Ref::mounted() const {
    // While building, the element's generation is the one this Ref was made with.
    return !_alive.expired() && _element->generation() == _generation;
}

void Ref::watchElement(const ProviderBase& provider) const {
    auto& dependency = container().element(provider);
    // A stale Ref only reads, so a superseded computation cannot add links to the new build.
    if (auto* self = element()) {
        self->addDependency(&dependency);
    }
}

void Ref::onDispose(std::function<void()> disposer) const {
    if (auto* self = element()) {
        self->addDisposer(std::move(disposer));
    } else {
        // With nothing left to attach to, the clean-up runs now rather than never.
        disposer();
    }
}

ProviderContainer::ProviderContainer(std::vector<Override> overrides) {
    for (auto& o : overrides) {
        // A later override for the same target replaces an earlier one.
        _overrides[o.target] = std::move(o);
    }
}

ProviderContainer::~ProviderContainer() {
    dispose();
}

bool ProviderBase::isDeclared(std::string_view name) {
    return providers_detail::declaredNames().contains(name);
}

void ProviderContainer::invalidateNamed(std::string_view name) {
#ifndef QT_NO_DEBUG
    if (!ProviderBase::isDeclared(name)) {
        // In release builds an unknown name simply matches nothing.
        qFatal("invalidateNamed: no provider is named %.*s", int(name.size()), name.data());
    }
#endif
    // Collected first: a rebuild may create elements and so change the map.
    std::vector<providers_detail::ElementBase*> matching;
    for (const auto& [provider, element] : _elements) {
        if (name == provider->name()) {
            matching.push_back(element.get());
        }
    }
    for (providers_detail::ElementBase* element : matching) {
        element->invalidate();
    }
}

providers_detail::ElementBase& ProviderContainer::element(const ProviderBase& provider) {
    auto it = _elements.find(&provider);
    if (it != _elements.end()) {
        return *it->second;
    }
    // Dispose empties the map, so after it every call reaches this throw.
    if (_disposed) {
        throw ProviderError(std::string("provider read after its container was disposed: ") +
                            provider.name());
    }
    std::any factory;
    // An override of the exact provider wins over one for its family.
    if (auto o = _overrides.find(&provider); o != _overrides.end()) {
        factory = o->second.factory;
    } else if (provider.family()) {
        if (auto f = _overrides.find(provider.family()); f != _overrides.end()) {
            factory = f->second.bindMember(provider);
        }
    }
    auto created = provider.createElement(*this, factory);
    // The element lives on the heap behind the unique_ptr, so the reference stays valid after the
    // move into the map.
    auto& ref = *created;
    _elements.emplace(&provider, std::move(created));
    return ref;
}

void ProviderContainer::recordBuilt(providers_detail::ElementBase* element) {
    // A rebuilt element moves to the end: with the order A, B, C, rebuilding A gives B, C, A.
    _buildOrder.erase(std::remove(_buildOrder.begin(), _buildOrder.end(), element),
                      _buildOrder.end());
    _buildOrder.push_back(element);
}

void ProviderContainer::dispose() {
    if (_disposed) {
        return;
    }
    // Dispose in reverse order of (last) creation, so dependants go before what they use.
    while (!_buildOrder.empty()) {
        auto* element = _buildOrder.back();
        _buildOrder.pop_back();
        element->dispose();
    }
    _disposed = true;
    // This also covers elements that were created but never built, whose listeners and tokens
    // still need dropping.
    for (auto& [provider, element] : _elements) {
        element->dispose();
    }
    // Clearing the map destroys the elements.
    _elements.clear();
}
