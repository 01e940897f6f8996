#pragma once
// The four version numbers of a program file. Every program built with this library carries its
// version (the project's version in the build) as a small record, which is read back from the
// file, so the numbers always belong to the file that was asked about.
#include <cstdint>
#include <string>

class TFileVersion {
 public:
  // Raises ELastOSError when the file cannot be read or carries no version.
  void LoadFromFile(const std::string& fileName);
  // The file of the program or shared object holding the address; null means the running program.
  // Raises std::runtime_error when the address belongs to none.
  void LoadFromModule(const void* addressInModule = nullptr);

  uint16_t Major = 0;
  uint16_t Minor = 0;
  uint16_t Release = 0;
  uint16_t Build = 0;
};
