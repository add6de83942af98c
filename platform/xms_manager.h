// The extended-memory manager: an in-process pool of a fixed number of KB
// (0: no manager at all), with 16-bit handles and moves between blocks and
// ordinary memory.
#pragma once

#include <cstdint>

void SetXmsPoolKb(std::uint32_t kb);  // before the first use
// Looking for the manager: false when there is none.
bool XmsManagerPresent();

// 0 when the pool cannot hold the block.
std::uint16_t XmsManagerAlloc(std::uint16_t kb);
bool XmsManagerFree(std::uint16_t handle);

// A move request: handle 0 means ordinary memory, whose address is then in
// the offset field.
struct XmsMoveRequest {
    std::uint32_t length;
    std::uint16_t sourceHandle;
    std::uintptr_t sourceOffset;
    std::uint16_t destinationHandle;
    std::uintptr_t destinationOffset;
};
// False for an odd length, an unknown handle or a range outside a block.
bool XmsManagerMove(const XmsMoveRequest& request);
