#pragma once
// Call objects (target + member function). They are instant actions too, so they live with the
// actions; this header is the short way in for code that only needs callbacks.

#include "engine/actions/InstantActions.h"
