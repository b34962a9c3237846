/*
 * Checks the rules for picking queue families, devices, memory types, layout transitions and mip
 * blits on hand-made structs, without creating a Vulkan instance or device. Each test passes its
 * inputs straight to a rule function and compares the returned value, so the tests share no
 * changing state and need no order. Where a rule also limits how far a search goes, the test
 * counts the questions asked as well as checking the answer.
 */
#include "DeviceRules.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

using namespace Zetorvin;

namespace
{
constexpr VkQueueFlags G = VK_QUEUE_GRAPHICS_BIT, C = VK_QUEUE_COMPUTE_BIT, T = VK_QUEUE_TRANSFER_BIT;

// One row of the queue family table. Entry i of presents answers for family i. The graphics and
// present indices are compared only when complete is true, so the zeros in the other rows are mere
// fillers.
struct FamilyCase
{
    const char* name;
    std::vector<VkQueueFamilyProperties> families;
    std::vector<bool> presents;
    bool complete;
    uint32_t graphics, present;
    size_t presentQueries; // how many families were asked about presenting
};

// A count of 0 makes a family that offers its flags but has no queue to give.
VkQueueFamilyProperties Family(VkQueueFlags flags, uint32_t count = 1)
{
    VkQueueFamilyProperties family{};
    family.queueFlags = flags;
    family.queueCount = count;
    return family;
}
} // namespace

TEST(QueueFamilies, ChoiceFollowsTheWalkRules)
{
    // The walk goes through the families in order, takes one as graphics only if it has both the
    // graphics and the transfer bit, and stops as soon as both roles are filled. Until then later
    // finds replace earlier ones: in the third row family 0 becomes graphics but cannot present,
    // so the walk goes on, and family 1 takes both roles. A family without queues is not even
    // asked about presenting, hence one query for two families in that row.
    const std::vector<FamilyCase> cases = {
        {"one family does everything", {Family(G | C | T)}, {true}, true, 0, 0, 1},
        {"graphics without transfer never qualifies",
         {Family(G | C), Family(T)},
         {true, false},
         false,
         0,
         0,
         2},
        {"later family overwrites earlier graphics",
         {Family(G | C | T), Family(G | C | T)},
         {false, true},
         true,
         1,
         1,
         2},
        {"separate present family", {Family(G | C | T), Family(T)}, {false, true}, true, 0, 1, 2},
        {"walk stops once both are found",
         {Family(G | C | T), Family(G | C | T)},
         {true, true},
         true,
         0,
         0,
         1},
        {"family without queues is skipped",
         {Family(G | C | T, 0), Family(G | C | T)},
         {true, true},
         true,
         1,
         1,
         1},
        {"no presentable family", {Family(G | C | T)}, {false}, false, 0, 0, 1},
        {"no families at all", {}, {}, false, 0, 0, 0},
    };
    for (const FamilyCase& c : cases)
    {
        size_t asked = 0;
        const QueueFamilyIndices indices = ChooseQueueFamilies(c.families,
                                                               [&](uint32_t i)
                                                               {
                                                                   ++asked;
                                                                   // Asking about a family outside the row throws here
                                                                   // instead of reading past the end.
                                                                   return c.presents.at(i);
                                                               });
        EXPECT_EQ(indices.IsComplete(), c.complete) << c.name;
        EXPECT_EQ(asked, c.presentQueries) << c.name;
        if (c.complete)
        {
            EXPECT_EQ(indices.graphicsFamily, c.graphics) << c.name;
            EXPECT_EQ(indices.presentFamily, c.present) << c.name;
        }
    }
}

TEST(QueueFamilies, GraphicsWithoutTransferNeverBecomesTheGraphicsFamily)
{
    const std::vector<VkQueueFamilyProperties> families = {Family(G | C), Family(C | T)};
    const QueueFamilyIndices indices = ChooseQueueFamilies(families, [](uint32_t) { return true; });
    EXPECT_FALSE(indices.hasGraphicsFamily);
    EXPECT_TRUE(indices.hasPresentFamily);
    // Both families can present, yet the answer is 1: without a graphics family the walk does not
    // stop at family 0, and family 1 replaces it.
    EXPECT_EQ(indices.presentFamily, 1u);
}

TEST(QueueFamilies, OneQueueInfoPerDistinctFamilyAscending)
{
    // Vulkan wants each family named once among a device's queue requests, so a family in both
    // roles must give a single entry. The second check shows the result is sorted, not kept in
    // graphics, present order.
    EXPECT_EQ(UniqueQueueFamilies({2, 2, true, true}), std::vector<uint32_t>({2}));
    EXPECT_EQ(UniqueQueueFamilies({3, 1, true, true}), std::vector<uint32_t>({1, 3}));
}

TEST(DeviceSuitability, EveryRequirementIsNeeded)
{
    const DeviceCandidate good{{0, 0, true, true}, true, true, true};
    EXPECT_TRUE(IsDeviceSuitable(good));
    // Every round starts from a fresh copy of the good candidate and takes away one thing, so a
    // refusal can be due to that requirement alone.
    for (int missing = 0; missing < 5; ++missing)
    {
        DeviceCandidate c = good;
        switch (missing)
        {
        case 0:
            c.indices.hasGraphicsFamily = false;
            break;
        case 1:
            c.indices.hasPresentFamily = false;
            break;
        case 2:
            c.extensionsSupported = false;
            break;
        case 3:
            c.swapChainAdequate = false;
            break;
        case 4:
            c.samplerAnisotropy = false;
            break;
        }
        EXPECT_FALSE(IsDeviceSuitable(c)) << "requirement " << missing;
    }
}

// The failure says that the window's surface is to blame only when a device lacked nothing else.
TEST(DeviceSuitability, TheFailureNamesTheSurfaceWhenOnlyItWasLacking)
{
    const std::string plain = "ZETORVIN ERROR::Failed to find a suitable GPU!";
    const std::string surface = plain + " The window's surface offers no usable format or present mode.";
    const DeviceCandidate good{{0, 0, true, true}, true, true, true};
    // These two lack only what depends on the window's surface: a family that can present, or a
    // usable format and present mode.
    DeviceCandidate noPresent = good;
    noPresent.indices.hasPresentFamily = false;
    DeviceCandidate noFormats = good;
    noFormats.swapChainAdequate = false;
    // The next three build on the surface failures and add a lack of the device's own: the
    // extension, anisotropy or a graphics family. A different surface would not make them usable,
    // so they must not put the blame on it.
    DeviceCandidate noExtension = noPresent;
    noExtension.extensionsSupported = false;
    DeviceCandidate noAnisotropy = noFormats;
    noAnisotropy.samplerAnisotropy = false;
    DeviceCandidate noGraphics = noPresent;
    noGraphics.indices.hasGraphicsFamily = false;
    // With several devices, one that lacks only the surface is enough to name it, as the last row
    // shows. With no devices at all there is nothing to blame and the plain message stays.
    const std::pair<std::vector<DeviceCandidate>, std::string> cases[] = {
        {{}, plain},
        {{noPresent}, surface},
        {{noFormats}, surface},
        {{noExtension}, plain},
        {{noAnisotropy}, plain},
        {{noGraphics}, plain},
        {{noGraphics, noPresent}, surface},
    };
    for (const auto& [candidates, message] : cases)
        EXPECT_EQ(NoSuitableDeviceMessage(candidates), message) << candidates.size();
}

TEST(DeviceSuitability, ExtensionNamesCompareExactly)
{
    const std::vector<std::string> required = {"VK_KHR_swapchain"};
    EXPECT_TRUE(OffersAll(required, std::vector<std::string>{"VK_KHR_maintenance1", "VK_KHR_swapchain"}));
    // The offered name merely begins with the required one, which a prefix or substring comparison
    // would accept.
    EXPECT_FALSE(OffersAll(required, std::vector<std::string>{"VK_KHR_swapchain_mutable_format"}));
    EXPECT_FALSE(OffersAll(required, std::vector<std::string>{}));
    // With nothing required, even an empty offer is enough.
    EXPECT_TRUE(OffersAll({}, std::vector<std::string>{}));
}

TEST(MemoryTypes, FirstAllowedTypeWithAllWantedFlags)
{
    // Type 0 is device-local, type 1 host-visible, and type 2 host-visible and coherent. Bit i of
    // the filter admits type i.
    VkPhysicalDeviceMemoryProperties memory{};
    memory.memoryTypeCount = 3;
    memory.memoryTypes[0].propertyFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
    memory.memoryTypes[1].propertyFlags = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
    memory.memoryTypes[2].propertyFlags =
        VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    const VkMemoryPropertyFlags hostCoherent =
        VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;

    // Types 1 and 2 both qualify, and the lower index wins.
    EXPECT_EQ(ChooseMemoryType(memory, 0b111, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT), 1u);
    // Type 1 has only one of the two wanted flags, so the search passes it by.
    EXPECT_EQ(ChooseMemoryType(memory, 0b111, hostCoherent), 2u);
    // Bit 1 is clear, which rules out type 1 although its flags would do.
    EXPECT_EQ(ChooseMemoryType(memory, 0b101, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT), 2u);
    EXPECT_FALSE(ChooseMemoryType(memory, 0, 0).has_value()) << "a filter of 0 allows no type";
    EXPECT_FALSE(ChooseMemoryType(memory, 0b1000, 0).has_value()) << "bits beyond the type count";
}

TEST(LayoutTransitions, OnlyTheThreeUploadPairsAreSupported)
{
    const auto toDst = FindLayoutTransition(VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    ASSERT_TRUE(toDst);
    // An undefined old layout means the contents may be discarded, so there is no earlier write to
    // wait for.
    EXPECT_EQ(toDst->srcAccess, 0u);
    EXPECT_EQ(toDst->dstAccess, VK_ACCESS_TRANSFER_WRITE_BIT);
    EXPECT_EQ(toDst->srcStage, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT);
    EXPECT_EQ(toDst->dstStage, VK_PIPELINE_STAGE_TRANSFER_BIT);

    const auto toRead =
        FindLayoutTransition(VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    ASSERT_TRUE(toRead);
    EXPECT_EQ(toRead->dstStage, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);

    const auto upload =
        FindLayoutTransition(VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    ASSERT_TRUE(upload);
    // The copy's writes must be finished and visible before a shader samples the image, so the
    // source side names the transfer and the destination side the shader read.
    EXPECT_EQ(upload->srcAccess, VK_ACCESS_TRANSFER_WRITE_BIT);
    EXPECT_EQ(upload->dstAccess, VK_ACCESS_SHADER_READ_BIT);
    EXPECT_EQ(upload->srcStage, VK_PIPELINE_STAGE_TRANSFER_BIT);

    // The reverse of the upload pair is refused: support for one direction does not imply the
    // other.
    EXPECT_FALSE(
        FindLayoutTransition(VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL));
    EXPECT_FALSE(FindLayoutTransition(VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_GENERAL));
}

TEST(MipBlits, HalveEachSideDownToOne)
{
    // The blits number one fewer than the levels, as level 0 is the source and is not filled by a
    // blit. The width is already 1 and must stay there instead of halving to 0.
    const MipBlitPlan tall = PlanMipBlits(1, 8, 4);
    ASSERT_EQ(tall.size(), 3u);
    EXPECT_EQ(tall[0].srcHeight, 8);
    EXPECT_EQ(tall[0].dstHeight, 4);
    EXPECT_EQ(tall[1].dstHeight, 2);
    EXPECT_EQ(tall[2].dstHeight, 1);
    uint32_t level = 0;
    for (const MipBlit& blit : tall)
    {
        // The counter is raised before the comparison, so the first blit is expected to fill level
        // 1.
        EXPECT_EQ(blit.level, ++level) << "each blit fills the next level, in order";
        EXPECT_EQ(blit.srcWidth, 1);
        EXPECT_EQ(blit.dstWidth, 1);
    }

    EXPECT_TRUE(PlanMipBlits(64, 64, 1).empty()) << "one level records no blit";

    // The longer side goes 1920, 960, 480, 240, 120, 60, 30, 15, 7, 3, 1, which is 11 levels and
    // 10 blits.
    const MipBlitPlan hd = PlanMipBlits(1920, 1080, 11);
    ASSERT_EQ(hd.size(), 10u);
    EXPECT_EQ(hd[0].dstWidth, 960);
    EXPECT_EQ(hd[3].srcHeight, 135);
    // Halving drops the remainder: 1080 comes down to 135 after three steps, and 135 / 2 gives 67.
    EXPECT_EQ(hd[3].dstHeight, 67);
    EXPECT_EQ(hd.back().dstWidth, 1);
    EXPECT_EQ(hd.back().dstHeight, 1);

    // A side of 2^31 texels has 32 levels; no image has more.
    EXPECT_EQ(PlanMipBlits(1, 1, 32).size(), 31u);
    // The limit applies to the level count itself, not to the size: the same 1 x 1 image passes
    // with 32 levels.
    EXPECT_THROW(PlanMipBlits(1, 1, 33), std::invalid_argument);
}
