#pragma once
// The pool of references handed over by autorelease(); the director drains it at the end of
// every frame, tests drain it by hand. Main thread only.

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();

    void addObject(Ref* object);
    // Releases every pooled reference once (objects autoreleased while draining are released
    // by the same drain).
    void drain();
    bool contains(const Ref* object) const;
    std::size_t size() const { return m_objects.size(); }

private:
    std::vector<Ref*> m_objects;
};

}  // namespace engine
