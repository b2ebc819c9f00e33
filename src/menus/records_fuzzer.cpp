// Arbitrary bytes as a conference or file area file, read through RecordFile
// with both record sizes. A length that is not a whole number of records
// must end in the I/O error stop, never a crash; every name keeps its limit.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/stop.hpp"
#include "dos/record_file.hpp"
#include "menus/records.hpp"
#include "support/fuzz_check.hpp"
#include "support/memory_file.hpp"

namespace {

using talovex::test::Check;

void CheckItems(const talovex::RecordLayout& layout, const std::filesystem::path& path, std::size_t file_size) {
  talovex::RecordFile file;
  Check(file.Open(path, layout.size));
  std::vector<std::uint8_t> record(layout.size);
  for (int pass = 0; pass < 2; ++pass) {
    std::size_t count = 0;
    bool truncated = false;
    try {
      while (!file.AtEnd()) {
        file.Read(record);
        const talovex::MenuItem item = talovex::DecodeRecord(layout, record);
        Check(item.Description.size() <= 40 && item.Description.find('\0') == std::string::npos && item.Key.empty());
        ++count;
      }
    } catch (const talovex::ProgramStop& stop) {
      Check(stop.exit_code() == EIO && stop.message().find("truncated") != std::string::npos);
      truncated = true;
    }
    Check(truncated == (file_size % layout.size != 0) && count == file_size / layout.size);
    file.Rewind();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static talovex::MemoryFile source;
  source.Assign({data, size});
  CheckItems(talovex::kConferenceRecord, source.path(), size);
  CheckItems(talovex::kFileAreaRecord, source.path(), size);
  return 0;
}
