// zirconia-archive: the archive worker process, started by the DOS services
// with its socket as descriptor 3 and the archive as descriptor 4. Not meant
// to be run by hand.
#include <sys/resource.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/dos/archive_worker.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "--serve") != 0) return 2;
  // No core file is ever written, whatever the library does.
  rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
  rlimit space{platform::kWorkerAddressSpace, platform::kWorkerAddressSpace};
  ::setrlimit(RLIMIT_AS, &space);
  ::close_range(5, ~0u, 0);
  // Member times are not used: a fixed zone spares reading the zone file for
  // every header.
  ::setenv("TZ", "UTC", 1);
  // Names come out of the library in UTF-8 only under a UTF-8 locale.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "");
  return platform::RunArchiveWorker(3, 4, argv[2]);
}
