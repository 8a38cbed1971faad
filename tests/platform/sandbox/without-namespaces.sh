#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs the decoder helpers' tests of the seal in a user namespace that may make no user
# namespace of its own, as on a kernel that allows none: the helpers seal themselves with the
# filter alone. Ends with 77 (skipped) where not even that namespace can be made.
# Usage: without-namespaces.sh PLATFORM_TESTS
unshare -U -r true 2>/dev/null || exit 77
exec unshare -U -r sh -c 'echo 0 > /proc/sys/user/max_user_namespaces && exec "$1" --gtest_filter="DecoderPool.ASealed*:DecoderPool.Every*:DecoderPool.Draw*"' sh "$1"
