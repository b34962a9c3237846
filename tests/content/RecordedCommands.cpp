#include "RecordedCommands.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace ZetorvinTest
{

namespace
{
std::vector<RecordedCommand>& Log()
{
    static std::vector<RecordedCommand> log;
    return log;
}

// Keeps one command recorded into the stand-in; anything else is a fault of the test.
bool Record(VkCommandBuffer commandBuffer, RecordedCommand command)
{
    if (commandBuffer != RecordingCommandBuffer())
    {
        ADD_FAILURE() << "a draw command went to a command buffer other than the stand-in";
        return false;
    }
    Log().push_back(std::move(command));
    return true;
}
} // namespace

VkCommandBuffer RecordingCommandBuffer()
{
    // The static's address stays the same for the whole process, which is enough for a handle that
    // is only compared. It points to a plain int, so nothing may dereference it as a command
    // buffer.
    static int standIn = 0;
    return reinterpret_cast<VkCommandBuffer>(&standIn);
}

// Returns the live log, not a copy: later commands and clears show through the reference and can
// invalidate iterators into it.
const std::vector<RecordedCommand>& RecordedCommands()
{
    return Log();
}

void ClearRecordedCommands()
{
    Log().clear();
}

std::vector<RecordedCommand> RecordedOf(Recorded kind)
{
    std::vector<RecordedCommand> found;
    for (const RecordedCommand& command : Log())
        if (command.kind == kind)
            found.push_back(command);
    return found;
}

} // namespace ZetorvinTest

using ZetorvinTest::Recorded;
using ZetorvinTest::RecordedCommand;

extern "C"
{

    VKAPI_ATTR void VKAPI_CALL vkCmdBindPipeline(VkCommandBuffer commandBuffer, VkPipelineBindPoint,
                                                 VkPipeline pipeline)
    {
        RecordedCommand command{Recorded::BindPipeline};
        command.pipeline = pipeline;
        ZetorvinTest::Record(commandBuffer, command);
    }

    VKAPI_ATTR void VKAPI_CALL vkCmdBindDescriptorSets(VkCommandBuffer commandBuffer, VkPipelineBindPoint,
                                                       VkPipelineLayout layout, uint32_t, uint32_t,
                                                       const VkDescriptorSet*, uint32_t, const uint32_t*)
    {
        RecordedCommand command{Recorded::BindDescriptorSets};
        command.layout = layout;
        ZetorvinTest::Record(commandBuffer, command);
    }

    VKAPI_ATTR void VKAPI_CALL vkCmdPushConstants(VkCommandBuffer commandBuffer, VkPipelineLayout layout,
                                                  VkShaderStageFlags stageFlags, uint32_t offset,
                                                  uint32_t size, const void* pValues)
    {
        RecordedCommand command{Recorded::PushConstants};
        command.layout = layout;
        command.stages = stageFlags;
        // The record has no field for the offset, so a push starting elsewhere has to fail here.
        EXPECT_EQ(offset, 0u);
        command.bytes.resize(size);
        // The caller's values need only last for the call, so the log keeps its own copy.
        std::memcpy(command.bytes.data(), pValues, size);
        ZetorvinTest::Record(commandBuffer, command);
    }

    VKAPI_ATTR void VKAPI_CALL vkCmdBindVertexBuffers(VkCommandBuffer commandBuffer, uint32_t, uint32_t,
                                                      const VkBuffer*, const VkDeviceSize*)
    {
        // Which buffers were bound is not kept, only that a bind happened and where it falls in
        // the order.
        ZetorvinTest::Record(commandBuffer, RecordedCommand{Recorded::BindVertexBuffers});
    }

    VKAPI_ATTR void VKAPI_CALL vkCmdBindIndexBuffer(VkCommandBuffer commandBuffer, VkBuffer, VkDeviceSize,
                                                    VkIndexType)
    {
        ZetorvinTest::Record(commandBuffer, RecordedCommand{Recorded::BindIndexBuffer});
    }

    VKAPI_ATTR void VKAPI_CALL vkCmdDraw(VkCommandBuffer commandBuffer, uint32_t vertexCount,
                                         uint32_t instanceCount, uint32_t, uint32_t)
    {
        RecordedCommand command{Recorded::Draw};
        command.count = vertexCount;
        command.instances = instanceCount;
        ZetorvinTest::Record(commandBuffer, command);
    }

    VKAPI_ATTR void VKAPI_CALL vkCmdDrawIndexed(VkCommandBuffer commandBuffer, uint32_t indexCount,
                                                uint32_t instanceCount, uint32_t, int32_t, uint32_t)
    {
        RecordedCommand command{Recorded::DrawIndexed};
        command.count = indexCount;
        command.instances = instanceCount;
        ZetorvinTest::Record(commandBuffer, command);
    }

} // extern "C"
