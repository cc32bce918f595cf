#pragma once

#include <memory>
#include <string>

#include "catalogue/Sqlite.h"

namespace nametables {

// The catalogue's SQLite file: what each volume held, file by file.
//
//   volumes  one row per volume ever added: how it is known again (key), its UUID, label
//            and mount source, and where it was mounted when last added
//   files    one row per recorded file: its volume, its directory and name inside that
//            volume, the stat that says whether it changed, and the chunk of its tables
//   name_chunks  the tables of many files packed in one blob (NameChunks.h), so that a
//            search reads a few large rows
//
// A file is kept as its volume's path (the mount's root joined with the path below the
// mount point), so a disk mounted elsewhere tomorrow is the same disk. Paths and names are
// blobs: bytes, compared as bytes.
//
//   members  one row per member of an archive read in place (add --archives): its
//            archive's row in `files`, which keeps the archive's stat, its path inside the
//            archive, and the chunk of its tables (since version 2)
//
// The tables of a file or a member are one blob (TablesBlob.h) inside a chunk.

// The version of the schema this program writes; a catalogue made by a later one is refused.
// One of version 1 (no members) is read as it is, and brought up to this version in place
// when it is opened for writing.
inline constexpr int CatalogueVersion = 2;

// How a reader goes over the catalogue's names: a command once, from start to end; a window
// again with each key typed.
enum class CatalogueReads { Once, Repeatedly };

// The catalogue at `file`, opened for reading: nothing when no file is there (an empty
// catalogue). Raises Error naming the file ("'FILE': reason" on standard error) when it
// cannot be read or is not a catalogue this program reads: a file of another kind, a
// database of another program, one that is cut short or damaged, one of a newer version.
// Such a file is never changed. Works on a read-only place.
std::unique_ptr<Database> OpenCatalogueForReading(const std::string& file,
                                                  CatalogueReads reads = CatalogueReads::Repeatedly);

// The catalogue at `file`, opened for writing, created when no file is there (mode 0600,
// whatever the umask; the directory must exist), upgraded to this version when it is of an
// earlier one. A link at `file` is followed when it
// belongs to the user or to the owner of its directory (FollowWriteTarget). Raises Error as
// above, and never writes into a file it refuses.
std::unique_ptr<Database> OpenCatalogueForWriting(const std::string& file);

// Before the first of many commits: the catalogue keeps a write-ahead log while it is
// written, so that a commit appends to it without waiting for the disk (a run killed, or a
// machine stopped, loses at most the last commits, never the catalogue's consistency) and a
// find reads meanwhile without waiting. FinishWriting folds the log back in. An add that
// finds nothing changed writes its one row without it.
void StartWritingFiles(Database& db);

// Ends the writing of a catalogue opened for writing: it is left as one file again (its
// write-ahead log folded in), unless another run is writing it still, which does so in turn.
// A catalogue at rest is one file that a read-only place can hold.
void FinishWriting(Database& db);

// The catalogue's default place: $XDG_DATA_HOME/nametables/catalogue.sqlite, or
// ~/.local/share/nametables/catalogue.sqlite when that is unset or not absolute. Raises
// Error when there is no home directory either.
std::string DefaultCataloguePath();

}  // namespace nametables
