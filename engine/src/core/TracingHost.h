// A host that writes every call to the trace before handing it on.
#pragma once
#include "eng/Host.h"
#include <memory>

namespace eng {

/// Wraps `inner`; a null inner only records (headless runs make no host calls).
std::unique_ptr<Host> makeTracingHost(std::unique_ptr<Host> inner);

} // namespace eng
