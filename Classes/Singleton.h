#pragma once
// Process-wide lazy instance holder. One pointer per class T: getHinstance() creates T with its default
// constructor when the pointer is null. Constructing any T, or destroying the registered one, clears the
// pointer, so an instance destroyed elsewhere (a scene released by the engine) unregisters itself and the
// next getHinstance() builds a fresh one. Only getHinstance() registers an instance.
//
// Destroying an instance also tells the one process-wide hook (the message registry sets it), so
// that a destroyed owner's registrations go with it. The hook gets the CSingleton<T> part's address.
//
// Every instance getHinstance() makes is also listed, in creation order, so that resetAll() can let
// go of all of them (tests between cases, the end of the process): engine objects lose the reference
// the singleton holds, others are deleted.

#include <algorithm>
#include <type_traits>
#include <vector>

#include "engine/base/Ref.h"

namespace singleton_detail {
using DestroyedHook = void (*)(const void* singletonPart);
inline DestroyedHook& destroyedHook() {
    static DestroyedHook hook = nullptr;
    return hook;
}

using ReleaseFunction = void (*)();
// Instances made by getHinstance(), oldest first; one entry per class.
inline std::vector<ReleaseFunction>& instances() {
    static std::vector<ReleaseFunction> list;
    return list;
}

inline void noteCreated(ReleaseFunction release) {
    std::vector<ReleaseFunction>& list = instances();
    list.erase(std::remove(list.begin(), list.end(), release), list.end());
    list.push_back(release);
}

// Lets go of every listed instance, newest first. A destructor that makes a new singleton puts it on
// the list, so the walk repeats until the list stays empty (bounded, in case one keeps doing so).
inline void resetAll() {
    for (int round = 0; round < 8 && !instances().empty(); ++round) {
        std::vector<ReleaseFunction> list;
        list.swap(instances());
        for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)();
    }
}
}  // namespace singleton_detail

template <class T>
class CSingleton {
public:
    static T* getHinstance() {
        if (m_this == nullptr) {
            T* created = new T();
            m_this = created;
            singleton_detail::noteCreated(&CSingleton::releaseInstance);
        }
        return m_this;
    }

    // Read directly by callers that create the instance themselves.
    static T* m_this;

protected:
    CSingleton() { m_this = nullptr; }
    // Only the registered instance clears the pointer: an old instance that dies late (a scene the
    // director let go after resetAll) must not orphan its successor.
    ~CSingleton() {
        if (m_this != nullptr && static_cast<CSingleton*>(m_this) == this) m_this = nullptr;
        if (singleton_detail::DestroyedHook hook = singleton_detail::destroyedHook()) hook(this);
    }
    CSingleton(const CSingleton&) = delete;
    CSingleton& operator=(const CSingleton&) = delete;

private:
    // The singleton's own hold on the instance goes; an engine object still held elsewhere (a running
    // scene) lives on until that holder lets go, and is then no longer the registered instance.
    static void releaseInstance() {
        T* instance = m_this;
        if (instance == nullptr) return;
        m_this = nullptr;
        if constexpr (std::is_base_of_v<engine::Ref, T>) {
            instance->release();
        } else {
            delete instance;
        }
    }
};

template <class T>
T* CSingleton<T>::m_this = nullptr;
