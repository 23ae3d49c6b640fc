#pragma once
// Member-function selectors used by call objects and the scheduler.

namespace engine {

class Ref;
class Node;

typedef void (Ref::*SEL_CallFunc)();
typedef void (Ref::*SEL_CallFuncN)(Node*);
typedef void (Ref::*SEL_Schedule)(float);

}  // namespace engine

#define ENGINE_CALLFUNC(sel) static_cast<::engine::SEL_CallFunc>(&sel)
#define ENGINE_CALLFUNC_N(sel) static_cast<::engine::SEL_CallFuncN>(&sel)
#define ENGINE_SCHEDULE(sel) static_cast<::engine::SEL_Schedule>(&sel)
