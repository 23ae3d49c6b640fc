#pragma once
// Process-wide lazy instance holder. One pointer per class T: getHinstance() creates T with its default
// constructor when the pointer is null. Constructing or destroying any T clears the pointer, so an
// instance destroyed elsewhere (a scene released by the engine) unregisters itself and the next
// getHinstance() builds a fresh one. Only getHinstance() registers an instance.
//
// Destroying an instance also tells the one process-wide hook (the message registry sets it), so
// that a destroyed owner's registrations go with it. The hook gets the CSingleton<T> part's address.

namespace singleton_detail {
using DestroyedHook = void (*)(const void* singletonPart);
inline DestroyedHook& destroyedHook() {
  static DestroyedHook hook = nullptr;
  return hook;
}
}  // namespace singleton_detail

template <class T>
class CSingleton {
 public:
  static T* getHinstance() {
    if (m_this == nullptr) {
      T* created = new T();
      m_this = created;
    }
    return m_this;
  }

  // Read directly by callers that create the instance themselves.
  static T* m_this;

 protected:
  CSingleton() { m_this = nullptr; }
  ~CSingleton() {
    m_this = nullptr;
    if (singleton_detail::DestroyedHook hook = singleton_detail::destroyedHook()) hook(this);
  }
  CSingleton(const CSingleton&) = delete;
  CSingleton& operator=(const CSingleton&) = delete;
};

template <class T>
T* CSingleton<T>::m_this = nullptr;
