// The reason Windows gives for a failed call, in its own words and the user's language.
#pragma once

#ifdef _WIN32
#include "base/result.h"

namespace pellam {

// For GetLastError()'s value; the caller takes it before any other call can change it.
Error WindowsError(unsigned long code);

}  // namespace pellam
#endif
