// The extension module orvane._orvane: the census and the frontier for Python
// (the package orvane/ gives them their documented functions and classes).
#include "values.hpp"

PYBIND11_MODULE(_orvane, module) {
  module.doc() = "orvane's census and frontier, as the package orvane presents them";
  orvane_python::bind_census(module);
  orvane_python::bind_frontier(module);
}
