/*
 * Builds the binding script from kBindings, one line for each row in table order, adding the
 * second control where there is one.
 */
#include "tools/demodisc/DemoBindings.h"

#include <sstream>

namespace DemoBindings {

std::string Text() {
  std::ostringstream s;
  s << "// Input bindings of the demo disc: action, then one or two controls.\n";
  for (const Binding& b : kBindings) {
    s << "InputDefAdd " << b.action << " " << b.first;
    if (b.second) s << " " << b.second;
    s << "\n";
  }
  return s.str();
}

}  // namespace DemoBindings
