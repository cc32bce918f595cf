#pragma once

#include "contents/FileContents.h"
#include "listing/FileRecord.h"

namespace nametables {

// A scanned file's tables and the views of their names, made once: the window's columns
// read the views until a frame copies what it shows, and the export writes the file's
// record from them.
struct ShownTables {
    explicit ShownTables(const FileContents& scanned) : contents(scanned), columns(contents) {}

    // Holds the tables of another file, once nothing else holds these.
    void Assign(const FileContents& scanned) {
        contents = scanned;
        columns.View(contents);
    }

    FileContents contents;
    TableColumns columns;
};

}  // namespace nametables
