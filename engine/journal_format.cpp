/*
 * Converts the journal's header and group records between structs and fixed-size byte buffers,
 * field by field. Decoding checks nothing and returns whatever the bytes hold, so callers compare
 * the magics and the completion mark themselves.
 */
#include "engine/journal_format.h"

#include <algorithm>

#include "engine/little_endian.h"

namespace EFS::JournalFormat {

void EncodeHeader(const TJournalHeader& header, std::span<uint8_t, kHeaderSize> out) {
  // The reserved bytes get no store of their own; this fill makes them zero whatever the buffer
  // held before.
  std::fill(out.begin(), out.end(), uint8_t{0});
  StoreLittleEndian<uint32_t>(out.data() + kHeaderMagicOffset, header.Magic);
  StoreLittleEndian<uint32_t>(out.data() + kHeaderVersionOffset, kHeaderVersion);
  StoreLittleEndian<uint64_t>(out.data() + kHeaderEndOffset, header.End);
}

TJournalHeader DecodeHeader(std::span<const uint8_t, kHeaderSize> in) {
  TJournalHeader header;
  header.Magic = LoadLittleEndian<uint32_t>(in.data() + kHeaderMagicOffset);
  header.End = LoadLittleEndian<uint64_t>(in.data() + kHeaderEndOffset);
  return header;
}

// No fill is needed here: one 8-byte and four 4-byte fields cover all 24 bytes, so nothing of the
// buffer's old content reaches the journal.
void EncodeRecord(const TRecordHeader& record, std::span<uint8_t, kRecordSize> out) {
  StoreLittleEndian<uint64_t>(out.data() + kRecordIdOffset, record.Id);
  StoreLittleEndian<uint32_t>(out.data() + kRecordMagicOffset, record.Magic);
  StoreLittleEndian<uint32_t>(out.data() + kRecordCountOffset, record.Count);
  StoreLittleEndian<uint32_t>(out.data() + kRecordCompletionOffset, record.Completion);
  StoreLittleEndian<uint32_t>(out.data() + kRecordStateOffset, record.State);
}

TRecordHeader DecodeRecord(std::span<const uint8_t, kRecordSize> in) {
  TRecordHeader record;
  record.Id = LoadLittleEndian<uint64_t>(in.data() + kRecordIdOffset);
  record.Magic = LoadLittleEndian<uint32_t>(in.data() + kRecordMagicOffset);
  record.Count = LoadLittleEndian<uint32_t>(in.data() + kRecordCountOffset);
  record.Completion = LoadLittleEndian<uint32_t>(in.data() + kRecordCompletionOffset);
  record.State = LoadLittleEndian<uint32_t>(in.data() + kRecordStateOffset);
  return record;
}

}  // namespace EFS::JournalFormat
