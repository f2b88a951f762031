#pragma once

#include <QString>
#include <optional>

// A record keeps the absolute path its video was written to. A data folder copied to another machine, or a drive
// mounted at another place, keeps its videos at the same place below "videos/" while every stored path names the
// old folder; these find such a file in the folder in use. They read only the file system, so any thread may
// call them.

// The place of a stored video path below its "videos/" folder: "yyyy/MM/dd/<name>", the day folders and the name
// the program gives. None for a path of any other shape: one that holds "." or ".." anywhere, a day folder that
// is not made of digits, a name with control characters. The path comes from a record line, and what is
// found through it is read, copied and removed, so nothing else is taken.
std::optional<QString> viTriDuoiVideos(const QString& filePath);

// Where the video of a stored path lies now: the stored path itself when a regular file is there; otherwise the
// path of the same place below "videos/" of the data folder thuMucGoc, when a regular file is there and, links
// followed, it still lies below that "videos/" folder. None when neither holds the file.
std::optional<QString> timTepVideo(const QString& thuMucGoc, const QString& filePath);
