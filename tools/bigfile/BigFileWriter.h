#pragma once
// Writes big files exactly as the engine reads them: the version sector,
// blocks of whole 2,048-byte sectors holding resource records (24-byte
// header, link stream, data plain or packed with the engine's packer).
// Record writers of the engine's classes produce the data bytes; this writer
// lays them out.
//
// A file with packed records uses two preallocated buffers whose room below
// each block is the unpack area, sized for the largest packed record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class BigFileWriter {
 public:
  static constexpr std::size_t kSector = 2048;
  static constexpr std::size_t kMaxBlocks = 73;
  static constexpr std::size_t kHeaderSize = 24;

  // Where Build placed things (byte offsets in the file).
  struct Layout {
    struct Block {
      std::size_t offset = 0;  // in the file
      std::size_t size = 0;
      std::vector<std::size_t> records;  // offsets in the file
    };
    std::vector<Block> blocks;
    std::size_t unpackRoom = 0;
  };

  // The engine's expected version text.
  static std::string VersionText();
  // The link stream of a resource: its own name id, the link count and ids.
  static std::vector<uint8_t> LinkStream(uint32_t nameId, const std::vector<uint32_t>& links);
  // The data of a text resource: a 32-bit size, then the bytes.
  static std::vector<uint8_t> TextData(const std::string& text);
  static uint32_t Id(const std::string& name);

  // A record of class className named resourceName (both texts whose ids are
  // stored), linking to the resources named in links.
  void AddRecord(const std::string& className, const std::string& resourceName, const std::vector<std::string>& links,
                 const std::vector<uint8_t>& data, bool packed = false);
  // A record with ids and a link stream given as they are (for classes with
  // links of their own).
  void AddRawRecord(uint32_t classId, uint32_t nameId, const std::vector<uint8_t>& linkStream,
                    const std::vector<uint8_t>& data, bool packed = false);
  // Closes the current block; the next record starts a new one. Calling it on
  // an empty block makes a block without records.
  void NewBlock();
  // A block is closed before a record would take it past this size.
  void SetMaxBlockSize(std::size_t bytes) { maxBlock_ = bytes; }
  // Forces the preallocated buffers even without packed records.
  void SetPreallocated(bool on) { forcePrealloc_ = on; }
  void SetVersionText(const std::string& text) { version_ = text; }

  std::size_t RecordCount() const;
  // The file's bytes; empty (and error set) when it cannot be built.
  std::vector<uint8_t> Build(Layout* layout = nullptr);
  bool Save(const std::string& path, Layout* layout = nullptr);
  // Saves the file at path under the folder root; false, with a message in
  // error, on failure.
  bool SaveUnder(const std::string& root, const std::string& path, std::string& error);
  const std::string& Error() const { return error_; }

 private:
  struct Record {
    uint32_t classId = 0, nameId = 0;
    std::vector<uint8_t> links, data;
    bool packed = false;
  };
  struct Block {
    std::vector<Record> records;
    std::size_t bytes = 0;
    bool closed = false;
  };
  Block& Current(std::size_t recordBytes);

  std::vector<Block> blocks_;
  std::size_t maxBlock_ = 256 * 1024;
  bool forcePrealloc_ = false;
  std::string version_ = VersionText();
  std::string error_;
};
