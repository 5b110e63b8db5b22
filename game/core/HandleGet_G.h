#pragma once
// The object a handle names, as the class the caller expects, or null when
// the handle is null, dangling or names another class.
#include "engine/agents/ABC_Agent.h"

namespace handle_get_g {

template <class T>
T* Get(const BaseObject_KHdl& h) {
  return dynamic_cast<T*>(ResolveHandle_K(h));
}

}  // namespace handle_get_g
