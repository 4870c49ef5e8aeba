#pragma once

// The processors this process may run on: its affinity mask, else (no mask, or one that
// names none) the machine's count; at least 1.
int UsableProcessors();
