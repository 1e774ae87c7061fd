// goods receive writes its file only after the whole transfer; this checks before the transfer
// starts that the file (through its ".part" neighbour) can be made there at all.
#pragma once
#include <string>

// False with the system's reason in `why` when path.part cannot be created or an existing
// path cannot be replaced. Leaves nothing behind.
bool CanCreateOutput(const std::string& path, std::string& why);
// Something (a file or a folder) is there under the name.
bool OutputExists(const std::string& path);
// The name under which an interrupted receive keeps what came: "goods.csv" -> "goods.partial.csv".
std::string PartialOutputName(const std::string& path);
