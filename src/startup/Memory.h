#pragma once

// How the program holds the memory it frees. Opening a folder of many memos and dropping it again
// would otherwise hand the memory back to the system at once and fault it in afresh at the next
// folder; instead the program keeps what it frees and gives it back when it has been idle.
namespace modMemory {

// Called once at start: freed memory stays with the program until GiveBackFreedMemory.
void KeepFreedMemoryUntilIdle();
// The idle trim's last step: freed memory goes back to the system.
void GiveBackFreedMemory();

} // namespace modMemory
