// A program that ignores the lock of the tool's temporary files: while armed, each temporary
// file (".tavicust-…") is removed the moment its bytes are synced, before its rename, as a
// careless clean-up elsewhere would do. TAVI_LOSE_TEMPORARY_PRELOAD names a module that does
// so for a whole program run with it in LD_PRELOAD.
#pragma once

class LoseTemporaryFiles {
 public:
  LoseTemporaryFiles();
  ~LoseTemporaryFiles();
  LoseTemporaryFiles(const LoseTemporaryFiles&) = delete;
  LoseTemporaryFiles& operator=(const LoseTemporaryFiles&) = delete;
  // How many temporary files were taken so far.
  static int Taken();
};
