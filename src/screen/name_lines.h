#pragma once
// A sample's second name line as the screen shows it. Takes, hyper-generator takes and their
// results name their file there, imports their folder: a whole path, which is kept in the
// library as it is but shown, where it does not fit, by the name of the folder the file lies in.
#include <functional>
#include <string>

namespace nubo {

// The path of a line that begins with one ("/...", "\...", "c:\..."), given as the folder's own
// name with the file name dropped and any numbering after it kept:
//   "/home/ann/zeb/HYPERSAV/demo.001.wav-1[hyper]" -> "HYPERSAV-1[hyper]"
//   "/home/ann/Loops/"                             -> "Loops"
//   "/home/ann/Loops/-2[time]"                     -> "Loops-2[time]"
// Any other line comes back unchanged.
std::string FolderNameLine(const std::string& line);
// The line itself where fits(line) says it fits, else its short form.
std::string FittedNameLine(const std::string& line, const std::function<bool(const std::string&)>& fits);
// The same short form inside a studio's display name, "Name Name2": the path after a blank.
std::string FolderNameInDisplayName(const std::string& displayName);

}  // namespace nubo
