/*
 * Checks that password hashing gives salted bcrypt hashes, that verification accepts the related
 * prefixes, and that bad input is refused.
 */
#include "common/password/password.h"

#include <gtest/gtest.h>

namespace corvex::password {
namespace {

TEST(Password, HashesInTheStandardFormAndVerifies) {
    auto h = Generate("admin123");
    ASSERT_TRUE(h.ok()) << h.message();
    EXPECT_EQ(h->size(), 60u);
    // Version 2a with cost 10; these 7 characters, 22 of salt and 31 of digest make up the 60.
    EXPECT_EQ(h->substr(0, 7), "$2a$10$");
    EXPECT_TRUE(Verify(*h, "admin123"));
    EXPECT_FALSE(Verify(*h, "admin124"));
    EXPECT_NE(*h, *Generate("admin123"));  // salted
}

TEST(Password, AcceptsTheOtherPrefixesAndRefusesMalformedHashes) {
    auto h = *Generate("secret");
    for (const char* prefix : {"$2b$", "$2y$"}) {
        std::string other = prefix + h.substr(4);
        EXPECT_TRUE(Verify(other, "secret")) << prefix;
    }
    // The "$1$" entry keeps the full 60 characters, so only its prefix can fail it.
    for (std::string bad : {std::string(), std::string("secret"), h.substr(0, 59), "$1$" + h.substr(3),
                            std::string(60, 'x')})
        EXPECT_FALSE(Verify(bad, "secret")) << bad;
}

TEST(Password, LongPasswordsAreRefusedNotCut) {
    std::string max(72, 'a');
    EXPECT_TRUE(Generate(max).ok());
    auto tooLong = Generate(std::string(73, 'a'));
    ASSERT_FALSE(tooLong.ok());
    EXPECT_NE(tooLong.message().find("72"), std::string::npos);
    // bcrypt uses at most 72 bytes, so a silent cut would let this longer password match.
    EXPECT_FALSE(Verify(*Generate(max), max + "b"));
}

}  // namespace
}  // namespace corvex::password
