// Built when the machine has no JDK (no JNI headers, VM library or javac).
#include <gtest/gtest.h>

TEST(JniBridgeTest, NeedsAJdk) { GTEST_SKIP() << "no JDK found (JNI headers, libjvm and javac): the JNI glue is not tested"; }
