// Every text a user reads on the main window and its dialogs, each named by where it sits, so
// that two windows (two languages, or two builds) can be compared text by text.
#pragma once

#include <map>
#include <string>

namespace pellam {

class TMainForm;

// Keyed by the object's path (object names, or class and position where a child has no name)
// and the property ("text", "title", "hint", "item 2", "filter 1").
using WindowCaptions = std::map<std::string, std::string>;

// Qt's own widgets inside the file dialogs and button boxes speak Qt's translations and are
// left out; the file types the program gives its file dialogs are in.
WindowCaptions CollectCaptions(const TMainForm& window);

}  // namespace pellam
