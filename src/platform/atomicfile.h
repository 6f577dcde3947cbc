// Whole-file replacement: a temporary file in the same folder, fsync, rename, folder fsync; in
// place when the folder takes no new file but the file itself may be read and written, with the
// previous bytes kept in a journal in the state folder until the new ones are synced.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/writeerror.h"

// Writes data to path. An existing file keeps its mode, and its owner and group where this
// process may set them; a symlink is written through to its target. The file is replaced
// atomically when its folder takes a temporary file; when the folder refuses one but the file
// exists and may be read and written, it is rewritten in place (written, truncated, synced), as
// Windows does, once its previous bytes are safe in a journal in OwnStateFolder(). A read-only
// file is refused. False on any failure; an atomic write then leaves the previous file
// untouched, an in-place one puts the previous bytes back, or leaves that to the journal; error,
// when given, then says which step failed and why (its path is path).
bool WriteFileAtomic(const std::string& path, std::string_view data, WriteError* error = nullptr);
// Writes data to path the same way, the file getting mode (and this process as its owner)
// whether or not it existed.
bool WriteFileAtomicWithMode(const std::string& path, std::string_view data, unsigned mode,
                             WriteError* error = nullptr);
// Copies source to target the same way; target gets the permission bits of source (never its
// set-id or sticky bits) and its owner and group where this process may set them, whatever
// target had before. A source that cannot be read gives the step Read with source as the path.
bool CopyFileAtomic(const std::string& source, const std::string& target,
                    WriteError* error = nullptr);
// Reads a whole regular file as bytes (see OpenRegularFileForReading: a FIFO, a device or a
// folder is refused without waiting). False when it cannot be read or holds more than maxBytes.
bool ReadFileBytes(const std::string& path, std::string& out, std::size_t maxBytes = SIZE_MAX);
// Removes the temporary files of these writes in folder that no running write holds or is
// creating (left by a killed process). Returns how many were removed. Writes do this beside
// their file themselves.
int RemoveStaleTemporaryFiles(const std::string& folder);
// Puts back the previous bytes of files whose in-place rewrite was killed, from this user's
// journals that no running write holds, and removes those journals. A journal whose file is
// gone, is another file now or holds bytes the rewrite did not write is removed and the file
// left alone; one whose file cannot be opened now is kept for a later call. Returns how many
// files were put back. Run at start-up, with the single-instance lock held.
int RecoverInterruptedRewrites();
// True for a file name that these writes give their temporary files.
bool IsOwnTemporaryFileName(std::string_view name);
