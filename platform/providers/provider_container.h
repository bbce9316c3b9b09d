#pragma once

#include <any>
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include "platform/providers/async_value.h"
#include "platform/providers/exception_text.h"

// A small typed container of lazily created, observable values ("providers").
//
// Providers are declared once as `inline const` globals and identified by their address.
// The container creates a provider's value on first use, lets readers listen to changes, and
// rebuilds a value whose dependencies (read with Ref::watch) changed. Everything runs on the
// thread that owns the container (the UI thread); nothing here is thread-safe.

class ProviderContainer;
class ProviderBase;
class Ref;

namespace providers_detail {
class ElementBase;
}

// Thrown when a provider is used after its container was disposed, or recursively.
class ProviderError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Replaces a provider's (or a whole family's) factory in one container.
struct Override {
    const void* target = nullptr; // a ProviderBase* or a family's address
    std::any factory;             // the provider kind's Factory
    // For a family-wide override: makes one member's Factory (as std::any).
    std::function<std::any(const ProviderBase&)> bindMember;
};

namespace providers_detail {
// Counts the providers and families alive under each name (declared globals and family members),
// so that a refresh by name can tell a misspelt name from a provider not read yet.
void declareName(const char* name);
void forgetName(const char* name);
} // namespace providers_detail

class ProviderBase {
public:
    explicit ProviderBase(const char* name) : _name(name) { providers_detail::declareName(name); }
    virtual ~ProviderBase() { providers_detail::forgetName(_name); }
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    const char* name() const { return _name; }

    // Whether a provider or a family of this name exists in the program.
    static bool isDeclared(std::string_view name);

protected:
    friend class ProviderContainer;
    // Creates the element holding this provider's value; `overrideFactory` is the override's
    // factory when one applies, else empty.
    virtual std::unique_ptr<providers_detail::ElementBase>
    createElement(ProviderContainer& container, const std::any& overrideFactory) const = 0;
    // The family this provider belongs to, if any (for family-wide overrides).
    virtual const void* family() const { return nullptr; }

private:
    const char* _name;
};

namespace providers_detail {

// Emits when an async computation settles, so awaiting readers can resume.
class ElementSignals : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void settled();
};

class ElementBase {
public:
    ElementBase(ProviderContainer& container, const ProviderBase& provider);
    virtual ~ElementBase();
    ElementBase(const ElementBase&) = delete;
    ElementBase& operator=(const ElementBase&) = delete;

    const ProviderBase& provider() const { return _provider; }
    ProviderContainer& container() const { return _container; }
    bool isBuilt() const { return _built; }
    int generation() const { return _generation; }
    std::weak_ptr<bool> aliveToken() const { return _alive; }

    void ensureBuilt();
    // Drops the current value and rebuilds (now if anyone listens, else on next read).
    void invalidate();
    // As invalidate(), and the rebuild shows nothing of the old value while it loads.
    void reset();
    // Tells listeners and dependants that the value changed.
    void notifyChanged();

    int addListener(QObject* context, std::function<void()> callback);
    void removeListener(int id);
    bool hasListeners() const;

    void addDependency(ElementBase* dependency);
    void addDisposer(std::function<void()> disposer) { _disposers.push_back(std::move(disposer)); }
    void dispose();

protected:
    virtual void build() = 0;
    virtual void clearValue() = 0;
    // Lets go of what clearValue() keeps for the rebuild to show.
    virtual void forgetKeptValue() {}
    // Called when the element is rebuilt while listeners watch it; async elements start
    // their computation here.
    virtual void rebuildForListeners() { ensureBuilt(); }

private:
    void disposeState();
    void invalidateDependants();

    struct Listener {
        int id;
        QPointer<QObject> context;
        bool hasContext;
        std::function<void()> callback;
    };

    ProviderContainer& _container;
    const ProviderBase& _provider;
    std::vector<ElementBase*> _dependencies;
    std::vector<ElementBase*> _dependants;
    std::vector<std::function<void()>> _disposers;
    std::vector<Listener> _listeners;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    int _nextListenerId = 1;
    int _generation = 0;
    bool _built = false;
    bool _building = false;
};

} // namespace providers_detail

// Handed to factories: reads other providers, watches them (a change rebuilds this provider),
// and registers clean-up. A cheap handle, safe to copy into coroutines: after the provider was
// rebuilt or disposed, watch() only reads and onDispose() runs its callback at once.
class Ref {
public:
    Ref(providers_detail::ElementBase& element);

    ProviderContainer& container() const;

    template <typename P> auto read(const P& provider) const;
    template <typename P> auto watch(const P& provider) const;
    void onDispose(std::function<void()> disposer) const;
    // False once the value this Ref was built for has been dropped.
    bool mounted() const;

private:
    providers_detail::ElementBase* element() const;
    void watchElement(const ProviderBase& provider) const;

    providers_detail::ElementBase* _element;
    std::weak_ptr<bool> _alive;
    ProviderContainer* _container;
    int _generation;
};

class ProviderContainer final : public QObject {
    Q_OBJECT
public:
    explicit ProviderContainer(std::vector<Override> overrides = {});
    ~ProviderContainer() override;

    template <typename P> auto read(const P& provider) { return P::readFrom(element(provider)); }

    // Calls `callback(value)` after each change of the provider, while `context` lives (a null
    // context means as long as the container lives). Returns an id for unlisten().
    template <typename P, typename Callback>
    int listen(const P& provider, QObject* context, Callback callback,
               bool fireImmediately = false) {
        auto& el = element(provider);
        int id = el.addListener(context, [&el, callback]() { callback(P::readFrom(el)); });
        P::startListening(el);
        if (fireImmediately) {
            callback(P::readFrom(el));
        }
        return id;
    }
    template <typename P> void unlisten(const P& provider, int id) {
        element(provider).removeListener(id);
    }

    template <typename P> void invalidate(const P& provider) {
        auto it = _elements.find(&provider);
        if (it != _elements.end()) {
            it->second->invalidate();
        }
    }

    // Invalidates `provider` without keeping its last value to show while it recomputes: for a
    // value that is replaced whole and large enough that the old and the new one should not be
    // held at once. Readers see it loading with no value until the new one arrives.
    template <typename P> void reset(const P& provider) {
        auto it = _elements.find(&provider);
        if (it != _elements.end()) {
            it->second->reset();
        }
    }

    // Invalidates every created provider whose name is `name`; the members of a family share
    // the family's name, so a family is invalidated whole. For refreshing providers that other
    // parts of the program declare, by the names they are known by. A name that no provider
    // has is a programming error (fatal in debug builds).
    void invalidateNamed(std::string_view name);

    // Element of a provider, created (not built) on first use.
    providers_detail::ElementBase& element(const ProviderBase& provider);
    bool isDisposed() const { return _disposed; }

    // Disposes every created value, most recently created first. Also done by the destructor.
    void dispose();

private:
    std::unordered_map<const void*, Override> _overrides;
    std::unordered_map<const ProviderBase*, std::unique_ptr<providers_detail::ElementBase>>
        _elements;
    std::vector<providers_detail::ElementBase*> _buildOrder;
    bool _disposed = false;

    friend class providers_detail::ElementBase;
    void recordBuilt(providers_detail::ElementBase* element);
};

// ---- Provider<T>: a value (often a std::shared_ptr to a service) made by a factory. ----

template <typename T> class Provider final : public ProviderBase {
public:
    using Factory = std::function<T(Ref)>;

    Provider(const char* name, Factory factory, const void* family = nullptr)
        : ProviderBase(name), _factory(std::move(factory)), _family(family) {}

    Override overrideWith(Factory factory) const { return Override{this, std::move(factory), {}}; }
    Override overrideWithValue(T value) const {
        return overrideWith([value](Ref) { return value; });
    }

    class Element final : public providers_detail::ElementBase {
    public:
        Element(ProviderContainer& c, const ProviderBase& p, Factory f)
            : ElementBase(c, p), factory(std::move(f)) {}
        Factory factory;
        std::optional<T> value;

    protected:
        void build() override { value.emplace(factory(Ref(*this))); }
        void clearValue() override { value.reset(); }
    };

    static T readFrom(providers_detail::ElementBase& base) {
        base.ensureBuilt();
        return *static_cast<Element&>(base).value;
    }
    static void startListening(providers_detail::ElementBase& base) { base.ensureBuilt(); }

protected:
    std::unique_ptr<providers_detail::ElementBase> createElement(ProviderContainer& c,
                                                                 const std::any& o) const override {
        return std::make_unique<Element>(c, *this,
                                         o.has_value() ? std::any_cast<Factory>(o) : _factory);
    }
    const void* family() const override { return _family; }

private:
    Factory _factory;
    const void* _family;
};

template <typename S> using ServiceProvider = Provider<std::shared_ptr<S>>;

// ---- StateProvider<T>: a value that callers set. ----

template <typename T> class StateProvider final : public ProviderBase {
public:
    using Factory = std::function<T(Ref)>;

    StateProvider(const char* name, Factory initial, const void* family = nullptr)
        : ProviderBase(name), _initial(std::move(initial)), _family(family) {}

    Override overrideWith(Factory initial) const { return Override{this, std::move(initial), {}}; }
    Override overrideWithValue(T value) const {
        return overrideWith([value](Ref) { return value; });
    }

    class Element final : public providers_detail::ElementBase {
    public:
        Element(ProviderContainer& c, const ProviderBase& p, Factory f)
            : ElementBase(c, p), initial(std::move(f)) {}
        Factory initial;
        std::optional<T> value;

        void set(T next, bool compare = true) {
            ensureBuilt();
            if constexpr (std::equality_comparable<T>) {
                if (compare && *value == next) {
                    return;
                }
            }
            value = std::move(next);
            notifyChanged();
        }

    protected:
        void build() override { value.emplace(initial(Ref(*this))); }
        void clearValue() override { value.reset(); }
    };

    static T readFrom(providers_detail::ElementBase& base) {
        base.ensureBuilt();
        return *static_cast<Element&>(base).value;
    }
    static void startListening(providers_detail::ElementBase& base) { base.ensureBuilt(); }

    // Sets the value in `container`; listeners and dependants hear of it only when it changed.
    void set(ProviderContainer& container, T value) const {
        static_cast<Element&>(container.element(*this)).set(std::move(value));
    }
    // Sets a value the caller knows to differ, without comparing: for values whose comparison
    // costs what they hold (carts of thousands of lines). Listeners and dependants hear of it.
    void setChanged(ProviderContainer& container, T value) const {
        static_cast<Element&>(container.element(*this)).set(std::move(value), false);
    }
    template <typename F> void update(ProviderContainer& container, F&& change) const {
        set(container, change(container.read(*this)));
    }

protected:
    std::unique_ptr<providers_detail::ElementBase> createElement(ProviderContainer& c,
                                                                 const std::any& o) const override {
        return std::make_unique<Element>(c, *this,
                                         o.has_value() ? std::any_cast<Factory>(o) : _initial);
    }
    const void* family() const override { return _family; }

private:
    Factory _initial;
    const void* _family;
};

// ---- FutureProvider<T>: a value computed by a task, seen as an AsyncValue. ----

template <typename T> class FutureProvider final : public ProviderBase {
public:
    using Factory = std::function<QCoro::Task<T>(Ref)>;

    FutureProvider(const char* name, Factory factory, const void* family = nullptr)
        : ProviderBase(name), _factory(std::move(factory)), _family(family) {}

    Override overrideWith(Factory factory) const { return Override{this, std::move(factory), {}}; }

    class Element final : public providers_detail::ElementBase {
    public:
        Element(ProviderContainer& c, const ProviderBase& p, Factory f)
            : ElementBase(c, p), factory(std::move(f)) {}
        Factory factory;
        AsyncValue<T> state;
        providers_detail::ElementSignals events;

    protected:
        void build() override {
            state = state.hasValue() || state.hasError() ? state.refreshing() : AsyncValue<T>();
            compute(factory, Ref(*this), aliveToken(), generation(), this);
        }
        // Keeps the last state so that a recompute shows it while loading.
        void clearValue() override {}
        void forgetKeptValue() override { state = AsyncValue<T>(); }

    private:
        static QCoro::Task<> compute(Factory factory, Ref ref, std::weak_ptr<bool> alive,
                                     int generation, Element* self) {
            AsyncValue<T> result;
            try {
                result = AsyncValue<T>::data(co_await factory(ref));
            } catch (...) {
                auto error = std::current_exception();
                result = AsyncValue<T>::error(error, exceptionText(error));
            }
            if (alive.expired() || self->generation() != generation) {
                co_return; // dropped or superseded by a newer computation
            }
            self->state = result.withPreviousValue(self->state);
            Q_EMIT self->events.settled();
            // A factory that never suspended finishes inside build(): the reader sees the
            // state directly, and there is nothing to announce yet.
            if (self->isBuilt()) {
                self->notifyChanged();
            }
        }
    };

    static AsyncValue<T> readFrom(providers_detail::ElementBase& base) {
        base.ensureBuilt();
        return static_cast<Element&>(base).state;
    }
    static void startListening(providers_detail::ElementBase& base) { base.ensureBuilt(); }

    // The value once the current computation finishes; rethrows its error.
    QCoro::Task<T> future(ProviderContainer& container) const {
        auto* el = static_cast<Element*>(&container.element(*this));
        el->ensureBuilt();
        std::weak_ptr<bool> alive = el->aliveToken();
        if (el->state.isLoading()) {
            // Listening while awaiting: an invalidation meanwhile (a dependency changed, or
            // settled) then starts the next computation at once instead of leaving this
            // reader waiting for a computation that nobody starts.
            const int awaiting = el->addListener(nullptr, [] {});
            while (el->state.isLoading()) {
                co_await qCoro(&el->events, &providers_detail::ElementSignals::settled);
                if (alive.expired()) {
                    throw ProviderError("provider disposed while awaited");
                }
            }
            el->removeListener(awaiting);
        }
        if (el->state.hasError()) {
            std::rethrow_exception(el->state.errorPointer());
        }
        co_return el->state.value();
    }

protected:
    std::unique_ptr<providers_detail::ElementBase> createElement(ProviderContainer& c,
                                                                 const std::any& o) const override {
        return std::make_unique<Element>(c, *this,
                                         o.has_value() ? std::any_cast<Factory>(o) : _factory);
    }
    const void* family() const override { return _family; }

private:
    Factory _factory;
    const void* _family;
};

// ---- NotifierProvider<N>: a QObject notifier holding a state. ----

class NotifierBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void changed();
};

// Base for notifiers: holds a state and announces each change.
template <typename S> class Notifier : public NotifierBase {
public:
    explicit Notifier(S initial = S()) : _state(std::move(initial)) {}
    const S& state() const { return _state; }

protected:
    void setState(S next) {
        if constexpr (std::equality_comparable<S>) {
            if (next == _state) {
                return;
            }
        }
        setChangedState(std::move(next));
    }
    // Sets a state the caller knows to differ, without comparing (see StateProvider::setChanged).
    void setChangedState(S next) {
        _state = std::move(next);
        Q_EMIT changed();
    }
    // Keeps a state the caller knows to equal this one by == (it differs only in what == leaves
    // out), without announcing it.
    void keepState(S next) { _state = std::move(next); }

private:
    S _state;
};

template <typename N> class NotifierProvider final : public ProviderBase {
public:
    using Factory = std::function<std::shared_ptr<N>(Ref)>;

    NotifierProvider(const char* name, Factory factory, const void* family = nullptr)
        : ProviderBase(name), _factory(std::move(factory)), _family(family) {}

    Override overrideWith(Factory factory) const { return Override{this, std::move(factory), {}}; }

    class Element final : public providers_detail::ElementBase {
    public:
        Element(ProviderContainer& c, const ProviderBase& p, Factory f)
            : ElementBase(c, p), factory(std::move(f)) {}
        Factory factory;
        std::shared_ptr<N> notifier;

    protected:
        void build() override {
            notifier = factory(Ref(*this));
            QObject::connect(notifier.get(), &NotifierBase::changed, notifier.get(),
                             [this] { notifyChanged(); });
        }
        void clearValue() override {
            if (notifier) {
                QObject::disconnect(notifier.get(), nullptr, nullptr, nullptr);
            }
            notifier.reset();
        }
    };

    static std::shared_ptr<N> readFrom(providers_detail::ElementBase& base) {
        base.ensureBuilt();
        return static_cast<Element&>(base).notifier;
    }
    static void startListening(providers_detail::ElementBase& base) { base.ensureBuilt(); }

protected:
    std::unique_ptr<providers_detail::ElementBase> createElement(ProviderContainer& c,
                                                                 const std::any& o) const override {
        return std::make_unique<Element>(c, *this,
                                         o.has_value() ? std::any_cast<Factory>(o) : _factory);
    }
    const void* family() const override { return _family; }

private:
    Factory _factory;
    const void* _family;
};

// ---- Families: one provider per argument, made on first use and kept. ----

template <typename P, typename Arg> class ProviderFamily final {
public:
    using Result = std::invoke_result_t<typename P::Factory, Ref>;
    using FamilyFactory = std::function<Result(Ref, const Arg&)>;

    ProviderFamily(const char* name, FamilyFactory factory)
        : _name(name), _factory(std::move(factory)) {
        providers_detail::declareName(name);
    }
    ~ProviderFamily() { providers_detail::forgetName(_name); }
    ProviderFamily(const ProviderFamily&) = delete;
    ProviderFamily& operator=(const ProviderFamily&) = delete;

    const P& operator()(const Arg& arg) const {
        auto it = _members.find(arg);
        if (it == _members.end()) {
            FamilyFactory factory = _factory;
            auto member = std::make_unique<P>(
                _name, [factory, arg](Ref ref) { return factory(ref, arg); }, this);
            _args.emplace(member.get(), arg);
            it = _members.emplace(arg, std::move(member)).first;
        }
        return *it->second;
    }

    Override overrideWith(FamilyFactory factory) const {
        Override o{this, {}, {}};
        o.bindMember = [this, factory](const ProviderBase& member) -> std::any {
            Arg arg = _args.at(&member);
            return typename P::Factory([factory, arg](Ref ref) { return factory(ref, arg); });
        };
        return o;
    }

private:
    const char* _name;
    FamilyFactory _factory;
    mutable std::map<Arg, std::unique_ptr<P>> _members;
    mutable std::map<const ProviderBase*, Arg> _args;
};

// ---- Ref templates ----

template <typename P> auto Ref::read(const P& provider) const {
    return container().read(provider);
}

template <typename P> auto Ref::watch(const P& provider) const {
    watchElement(provider);
    return container().read(provider);
}
