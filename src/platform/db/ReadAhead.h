#pragma once
// A file layer for connections that read a whole table front to back: where
// the pages asked for follow each other in the file, it reads ahead in
// blocks that grow up to 256 KiB and hands the pages out from them, so that
// a table of a million pages costs thousands of reads of the file, not a
// million. Reads that do not follow on go to the file as asked. What it has
// read ahead is dropped whenever the connection's locks change, so a page
// is never handed out from before another connection wrote it.

namespace db::readahead {

// The layer's name for sqlite3_open_v2, registered on first use (not as
// the default); the file work itself is the default layer's.
const char* vfsName();

}  // namespace db::readahead
