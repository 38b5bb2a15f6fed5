// Writing user text frames into the ID3v2 tag of an MP3 file the engine
// wrote, without touching its audio. Private to the engine.
#pragma once

#include <string>
#include <vector>

#include "engine/id3v2_user_text.h"

// In the file open as fd (read and write) that nobody sees yet: the tag at
// its start is rewritten within its present size, the padding taking up
// the difference, so the audio stays where it is. False (the file
// unchanged) when the tag has no room for the frames, is not one the
// writer knows, or on a read or write error.
bool write_user_texts_in_place(int fd, const std::vector<id3v2::UserText> &texts);

// In the finished file at path: a new hidden file beside it gets the new
// tag and the audio, and is then renamed over it in one step, so that a
// reader sees either the old file or the new one, never half a tag. The
// new file keeps the old one's permission bits. False, with the file at
// path as it was and no new file left, on any failure, also when the name
// meanwhile leads to another file than the one read.
bool replace_user_texts(const std::string &path, const std::vector<id3v2::UserText> &texts);
