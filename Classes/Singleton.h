#pragma once
// Process-wide lazy instance holder. One pointer per class T: getHinstance() creates T with its default
// constructor when the pointer is null. Constructing or destroying any T clears the pointer, so an
// instance destroyed elsewhere (a scene released by the engine) unregisters itself and the next
// getHinstance() builds a fresh one. Only getHinstance() registers an instance.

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
  ~CSingleton() { m_this = nullptr; }
  CSingleton(const CSingleton&) = delete;
  CSingleton& operator=(const CSingleton&) = delete;
};

template <class T>
T* CSingleton<T>::m_this = nullptr;
