# The unit tests, one program a library, for the Linux build
# (tests/CMakeLists.txt) and the Windows build under wine
# (tests/windows/CMakeLists.txt) alike: sigilano_unit_test(LIBRARY FILE...
# [POSIX FILE...] [WINDOWS FILE...]) makes LIBRARY_test from the files (and
# those of the one system), linking LIBRARY and what it links itself, and
# nothing above it, so that a failing test names the layer that owns the
# behaviour. Each build's sigilano_unit_test adds GoogleTest, the
# independent reference (Reference.h) and how its tests are run.
sigilano_unit_test(cipher cipher_test.cpp block_stream_test.cpp)
sigilano_unit_test(secrets POSIX locked_memory_test.cpp lockable_test.cpp)
sigilano_unit_test(text text_test.cpp)
sigilano_unit_test(files POSIX files_test.cpp WINDOWS windows/files_test.cpp windows/file_kinds_test.cpp)
sigilano_unit_test(format streams_test.cpp base64_test.cpp message_test.cpp pipeline_test.cpp
    armour_test.cpp armour_problem_test.cpp wiping_test.cpp POSIX locked_test.cpp)
sigilano_unit_test(words words_test.cpp)
sigilano_unit_test(memo memo_test.cpp step_test.cpp POSIX memo_locked_test.cpp)
sigilano_unit_test(cli POSIX cli_test.cpp cli_locked_test.cpp)
