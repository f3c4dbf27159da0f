#pragma once
// Message boxes of the operating-system layer.

#include <string>

namespace vardun::com {

/// Shows a box through the installed dialog backend. kind 0: plain OK box, returns 0; kind 1: yes/no
/// question, returns 1 for yes, 2 for no, 0 otherwise; kind 2: warning, returns 0; any other kind
/// shows nothing and returns 0. Without a backend (none installed and no display) the box is logged
/// to stderr and answered 0.
int showMessageBox(const std::string& caption, const std::string& text, int& kind);

}  // namespace vardun::com
