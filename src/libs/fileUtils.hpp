#pragma once
// File copying between the resource and documents folders, and screenshots.
#include <string>

#include "engine/system.hpp"

namespace tf {

enum class Folder { Resource, Documents };

class FileUtils {
 public:
  // Byte-for-byte copy; false when the source cannot be read or the target written.
  bool copyFile(const std::string& srcName, Folder srcFolder, const std::string& dstName,
                Folder dstFolder) const;
  // Saves a picture of the screen to the documents folder after 100 ms; returns true.
  bool screenShot() const;
  // "1536x2048_2024315930.png": size, then the local date and time without leading zeros.
  static std::string screenShotName(int pixelWidth, int pixelHeight, const eng::LocalTime& t);
  static std::string folderPath(Folder f, const std::string& name);
};

FileUtils& fileUtils();

}  // namespace tf
