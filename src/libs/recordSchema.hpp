#pragma once
// The saved record's entries and what each must be: the one table every reader of a record
// checks it against (the record in hand, another player's, a copy kept for an undo).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/files.hpp"
#include "engine/jsonSchema.hpp"

namespace tf {

const eng::JsonTable& recordSchema();

// A record read from a file as every reader of records reads it: within the limits every
// JSON file is held to, invalid bytes and huge numbers mended, then checked against
// recordSchema() with `defaults` (the game's) as the fallbacks.
struct RecordRead {
  eng::JsonRead file;       // file.value: the record, mended; empty when unusable or missing
  std::vector<std::string> mends;  // one line per mend, the bytes' mend first
  bool changed = false;     // differs from the file: saving it is due
};
RecordRead readRecord(const std::string& path, const nlohmann::json& defaults);

}  // namespace tf
