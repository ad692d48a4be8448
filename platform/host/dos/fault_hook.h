#pragma once
// The seam for fault injection: every file and directory system operation of the DOS
// personality is counted and, before it runs, offered to a hook that may make it fail.
#include <stdint.h>

enum class HostOperation : uint8_t {
  Open,
  Read,
  Write,
  Seek,
  Truncate,
  Sync,
  Close,
  Status,  // stat of a path or of an open file
  ListDirectory,
  Rename,
  Remove,
  ChangeMode,
  ChangeOwner,
  Lock,  // an advisory lock on an open file or folder
};

// Asked before operation number (counting from 1 since the start of the process) runs.
// hostPath is the path it works on, or nullptr for an operation on an open file.
// Answers 0 to let it run, or an errno value that the operation then fails with.
using HostFaultHook = int (*)(HostOperation operation, uint32_t number, const char* hostPath);

// nullptr (the default) lets every operation run.
void SetHostFaultHook(HostFaultHook hook);
// Operations counted so far, failed ones included.
uint32_t HostOperationCount();

// FALSE: syncs are counted and offered to the hook as ever, but do not wait for the disk.
// For tests that stop runs by other means than a power cut and make thousands of them.
void SetHostSyncToDisk(bool toDisk);
