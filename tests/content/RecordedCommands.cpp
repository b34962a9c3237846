/*
 * Defines seven Vulkan drawing commands under their own names, so that calls linked to those names
 * arrive here before the loader. Each one packs the arguments worth checking into a
 * RecordedCommand and passes it to Record, which appends it to a single process-wide log and
 * answers whether the call must also reach the driver. Only then is the loader's own function
 * looked up and called with the original arguments. The log outlives a single test, so a test
 * clears it before recording and reads it afterwards, whole or filtered by kind or command buffer.
 */
#include "RecordedCommands.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace ZetorvinTest
{

namespace
{
std::vector<RecordedCommand>& Log()
{
    // Built on first use, so it exists however early a command arrives. It has no lock, so
    // commands must be recorded from one thread at a time.
    static std::vector<RecordedCommand> log;
    return log;
}

#ifdef ZT_RECORD_REAL_COMMAND_BUFFERS
constexpr bool kRecordRealCommandBuffers = true;
#else
constexpr bool kRecordRealCommandBuffers = false;
#endif

// Keeps one command; true when it goes on to the driver. A real command buffer is a fault of the
// test unless this executable records real ones.
bool Record(VkCommandBuffer commandBuffer, RecordedCommand command)
{
    // Only the handle's address is compared; nothing is read through it.
    const bool real = commandBuffer != RecordingCommandBuffer();
    if (real && !kRecordRealCommandBuffers)
    {
        // ADD_FAILURE does not stop the test, so the return is what keeps this command out of both
        // the log and the driver.
        ADD_FAILURE() << "a draw command went to a command buffer other than the stand-in";
        return false;
    }
    // Filled in here for every kind, so the callers set only the fields of their own command.
    command.commandBuffer = commandBuffer;
    Log().push_back(std::move(command));
    return real;
}

// The loader's own definition of `name`.
template <typename Function> Function Next(const char* name)
{
    // RTLD_NEXT starts searching after this executable. An ordinary lookup of the name could find
    // the definition below, which would then call itself without end.
    void* next = dlsym(RTLD_NEXT, name);
    if (!next)
        throw std::runtime_error(std::string("RecordedCommands: no loader function ") + name);
    return reinterpret_cast<Function>(next);
}
} // namespace

VkCommandBuffer RecordingCommandBuffer()
{
    // The int only lends its address, which is non-null and stays the same for the whole process.
    static int standIn = 0;
    return reinterpret_cast<VkCommandBuffer>(&standIn);
}

const std::vector<RecordedCommand>& RecordedCommands()
{
    // This is the live log, not a copy: later commands or a clear change it and can invalidate
    // iterators and element references held by the caller.
    return Log();
}

void ClearRecordedCommands()
{
    Log().clear();
}

std::vector<RecordedCommand> RecordedOf(Recorded kind)
{
    // Copies, so the result stays valid after the log is cleared.
    std::vector<RecordedCommand> found;
    for (const RecordedCommand& command : Log())
        if (command.kind == kind)
            found.push_back(command);
    return found;
}

std::vector<RecordedCommand> RecordedInto(VkCommandBuffer commandBuffer)
{
    std::vector<RecordedCommand> found;
    for (const RecordedCommand& command : Log())
        if (command.commandBuffer == commandBuffer)
            found.push_back(command);
    return found;
}

} // namespace ZetorvinTest

using ZetorvinTest::Recorded;
using ZetorvinTest::RecordedCommand;

// Each command is logged and, when it went to a real command buffer, handed on to the loader.
#define ZT_HAND_ON(name, ...)                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        static const auto next = ZetorvinTest::Next<PFN_##name>(#name);                                      \
        next(__VA_ARGS__);                                                                                   \
    } while (false)

// C linkage keeps the names unmangled, so they match the symbols that callers link against.
extern "C"
{

    VKAPI_ATTR void VKAPI_CALL vkCmdBindPipeline(VkCommandBuffer commandBuffer, VkPipelineBindPoint bindPoint,
                                                 VkPipeline pipeline)
    {
        RecordedCommand command{Recorded::BindPipeline};
        command.pipeline = pipeline;
        // The loader function is held in a static inside the macro, so it is looked up at the
        // first real command and reused afterwards.
        if (ZetorvinTest::Record(commandBuffer, command))
            ZT_HAND_ON(vkCmdBindPipeline, commandBuffer, bindPoint, pipeline);
    }

    VKAPI_ATTR void VKAPI_CALL vkCmdBindDescriptorSets(VkCommandBuffer commandBuffer,
                                                       VkPipelineBindPoint bindPoint, VkPipelineLayout layout,
                                                       uint32_t firstSet, uint32_t setCount,
                                                       const VkDescriptorSet* sets,
                                                       uint32_t dynamicOffsetCount,
                                                       const uint32_t* dynamicOffsets)
    {
        RecordedCommand command{Recorded::BindDescriptorSets};
        // The sets and dynamic offsets are handed on but not logged.
        command.layout = layout;
        if (ZetorvinTest::Record(commandBuffer, command))
            ZT_HAND_ON(vkCmdBindDescriptorSets, commandBuffer, bindPoint, layout, firstSet, setCount, sets,
                       dynamicOffsetCount, dynamicOffsets);
    }

    VKAPI_ATTR void VKAPI_CALL vkCmdPushConstants(VkCommandBuffer commandBuffer, VkPipelineLayout layout,
                                                  VkShaderStageFlags stageFlags, uint32_t offset,
                                                  uint32_t size, const void* pValues)
    {
        RecordedCommand command{Recorded::PushConstants};
        command.layout = layout;
        command.stages = stageFlags;
        // The scene's draws push from offset 0 (the UI library's own pushes start later).
        if (commandBuffer == ZetorvinTest::RecordingCommandBuffer())
        {
            EXPECT_EQ(offset, 0u);
        }
        command.offset = offset;
        // The bytes are copied because pValues need only be valid during this call. They start at
        // the pushed offset: a push of 16 bytes at offset 64 gives 16 bytes, with bytes[0]
        // standing for byte 64 of the range.
        command.bytes.resize(size);
        std::memcpy(command.bytes.data(), pValues, size);
        if (ZetorvinTest::Record(commandBuffer, command))
            ZT_HAND_ON(vkCmdPushConstants, commandBuffer, layout, stageFlags, offset, size, pValues);
    }

    VKAPI_ATTR void VKAPI_CALL vkCmdBindVertexBuffers(VkCommandBuffer commandBuffer, uint32_t firstBinding,
                                                      uint32_t bindingCount, const VkBuffer* buffers,
                                                      const VkDeviceSize* offsets)
    {
        if (ZetorvinTest::Record(commandBuffer, RecordedCommand{Recorded::BindVertexBuffers}))
            ZT_HAND_ON(vkCmdBindVertexBuffers, commandBuffer, firstBinding, bindingCount, buffers, offsets);
    }

    VKAPI_ATTR void VKAPI_CALL vkCmdBindIndexBuffer(VkCommandBuffer commandBuffer, VkBuffer buffer,
                                                    VkDeviceSize offset, VkIndexType indexType)
    {
        if (ZetorvinTest::Record(commandBuffer, RecordedCommand{Recorded::BindIndexBuffer}))
            ZT_HAND_ON(vkCmdBindIndexBuffer, commandBuffer, buffer, offset, indexType);
    }

    VKAPI_ATTR void VKAPI_CALL vkCmdDraw(VkCommandBuffer commandBuffer, uint32_t vertexCount,
                                         uint32_t instanceCount, uint32_t firstVertex, uint32_t firstInstance)
    {
        RecordedCommand command{Recorded::Draw};
        command.count = vertexCount;
        command.instances = instanceCount;
        if (ZetorvinTest::Record(commandBuffer, command))
            ZT_HAND_ON(vkCmdDraw, commandBuffer, vertexCount, instanceCount, firstVertex, firstInstance);
    }

    VKAPI_ATTR void VKAPI_CALL vkCmdDrawIndexed(VkCommandBuffer commandBuffer, uint32_t indexCount,
                                                uint32_t instanceCount, uint32_t firstIndex,
                                                int32_t vertexOffset, uint32_t firstInstance)
    {
        RecordedCommand command{Recorded::DrawIndexed};
        // Indices per instance, not a total: 36 indices drawn twice are logged as count 36 and
        // instances 2.
        command.count = indexCount;
        command.instances = instanceCount;
        if (ZetorvinTest::Record(commandBuffer, command))
            ZT_HAND_ON(vkCmdDrawIndexed, commandBuffer, indexCount, instanceCount, firstIndex, vertexOffset,
                       firstInstance);
    }

} // extern "C"
