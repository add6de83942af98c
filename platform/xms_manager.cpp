// Extended memory as an in-process pool: blocks of whole KB under 16-bit
// handles, refused once the pool is spent, with moves checked against the
// blocks' bounds as a real manager checks them.
#include "platform/xms_manager.h"

#include <cstring>
#include <map>
#include <vector>

namespace {

struct XmsState {
    std::uint32_t poolKb = 16384;
    std::uint32_t usedKb = 0;
    std::uint16_t lastHandle = 0;
    std::map<std::uint16_t, std::vector<std::uint8_t>> blocks;
};

XmsState& Xms()
{
    static XmsState state;
    return state;
}

// The bytes a move names: ordinary memory for handle 0, else a range that
// must lie inside the block.
std::uint8_t* MoveEnd(std::uint16_t handle, std::uintptr_t offset, std::uint32_t length)
{
    if (handle == 0) return reinterpret_cast<std::uint8_t*>(offset);
    auto block = Xms().blocks.find(handle);
    if (block == Xms().blocks.end()) return nullptr;
    const std::vector<std::uint8_t>& bytes = block->second;
    if (offset > bytes.size() || length > bytes.size() - offset) return nullptr;
    return block->second.data() + offset;
}

}  // namespace

void SetXmsPoolKb(std::uint32_t kb)
{
    XmsState& x = Xms();
    x.poolKb = kb;
    x.usedKb = 0;
    x.lastHandle = 0;
    x.blocks.clear();
}

bool XmsManagerPresent()
{
    return Xms().poolKb > 0;
}

std::uint16_t XmsManagerAlloc(std::uint16_t kb)
{
    XmsState& x = Xms();
    if (!XmsManagerPresent() || kb > x.poolKb - x.usedKb || x.blocks.size() == 0xFFFF) return 0;
    std::uint16_t handle = x.lastHandle;
    do {
        handle = static_cast<std::uint16_t>(handle + 1);
    } while (handle == 0 || x.blocks.count(handle) != 0);
    x.blocks[handle].assign(static_cast<std::size_t>(kb) * 1024, 0);
    x.usedKb += kb;
    x.lastHandle = handle;
    return handle;
}

bool XmsManagerFree(std::uint16_t handle)
{
    XmsState& x = Xms();
    auto block = x.blocks.find(handle);
    if (!XmsManagerPresent() || block == x.blocks.end()) return false;
    x.usedKb -= static_cast<std::uint32_t>(block->second.size() / 1024);
    x.blocks.erase(block);
    return true;
}

bool XmsManagerMove(const XmsMoveRequest& request)
{
    if (!XmsManagerPresent() || request.length % 2 != 0) return false;
    std::uint8_t* from = MoveEnd(request.sourceHandle, request.sourceOffset, request.length);
    std::uint8_t* to = MoveEnd(request.destinationHandle, request.destinationOffset, request.length);
    if (from == nullptr || to == nullptr) return false;
    if (request.length > 0) std::memmove(to, from, request.length);
    return true;
}
