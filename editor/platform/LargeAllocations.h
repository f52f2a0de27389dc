// How the allocator treats blocks of many megabytes. By default each such
// block is mapped afresh from the system and returned to it when freed, so
// that every page of the next one is faulted in again; that doubles the cost
// of laying out a very long line, which allocates some 80 MB of glyph arrays
// at each change of it. Kept, freed large blocks stay with the process and
// are reused; let go, what is free goes back to the system.
#pragma once

namespace largeallocations {

// Kept while any holder wants them kept: each Keep(true) is matched by one
// Keep(false). Main thread only.
void Keep(bool keep);

// Called first thing in main, before any thread is started. Under an
// address-space limit (ulimit -v, prlimit --as) the allocator's usual
// reservation of 64 MB of address space for each thread that allocates
// counts against the limit: a 1 GB limit left the program too little to
// paint its window. There the threads share two heaps.
void FitAddressSpaceLimit();

}  // namespace largeallocations
