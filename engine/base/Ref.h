#pragma once
// Intrusive reference counting shared by every engine object.

#include <cstdint>
#include <utility>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    // A new object starts with one reference owned by its creator.
    void retain();
    // Drops one reference; the object is deleted when none is left.
    void release();
    // Hands one reference to the autorelease pool, which releases it at the end of the frame.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return m_referenceCount; }

    // Per-frame update; called by the scheduler for targets of scheduleUpdate.
    virtual void update(float dt) {}

protected:
    Ref();

private:
    friend class Scheduler;
    friend class ActionManager;
    unsigned int m_referenceCount = 1;
    // Set once the scheduler or action manager knows this object, so that its destruction
    // removes every schedule and action still aimed at it.
    bool m_knownToScheduler = false;
};

// Owning smart pointer over Ref-derived objects (retains on copy, releases on drop).
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : m_ptr(p) {
        if (m_ptr) m_ptr->retain();
    }
    RefPtr(const RefPtr& o) : m_ptr(o.m_ptr) {
        if (m_ptr) m_ptr->retain();
    }
    RefPtr(RefPtr&& o) noexcept : m_ptr(o.m_ptr) { o.m_ptr = nullptr; }
    ~RefPtr() {
        if (m_ptr) m_ptr->release();
    }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(m_ptr, o.m_ptr);
        return *this;
    }
    void reset(T* p = nullptr) {
        RefPtr tmp(p);
        std::swap(m_ptr, tmp.m_ptr);
    }
    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    bool operator==(const T* p) const { return m_ptr == p; }
    bool operator!=(const T* p) const { return m_ptr != p; }

private:
    T* m_ptr = nullptr;
};

class Scheduler;
class ActionManager;

namespace detail {
// Called from ~Ref for objects the scheduler or action manager has seen.
void refDestroyed(Ref* ref);
// Live schedulers and action managers (they add and remove themselves).
void addLiveScheduler(Scheduler* s);
void removeLiveScheduler(Scheduler* s);
void addLiveActionManager(ActionManager* m);
void removeLiveActionManager(ActionManager* m);
}  // namespace detail

}  // namespace engine
