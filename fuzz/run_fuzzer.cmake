# Runs one harness (FUZZER, HARNESS) for $ENV{YRRN_FUZZ_SECONDS} seconds,
# default 15, from the committed seeds (SEEDS) and the inputs earlier runs
# found, which stay in WORK/corpus/HARNESS; never writes into the seeds. An
# input that fails is kept in WORK/artifacts and replays with FUZZER <file>.
set(seconds 15)
if(DEFINED ENV{YRRN_FUZZ_SECONDS})
  set(seconds $ENV{YRRN_FUZZ_SECONDS})
endif()
if(NOT seconds MATCHES "^[0-9]+$")
  message(FATAL_ERROR "YRRN_FUZZ_SECONDS must be a number of seconds, not '${seconds}'")
endif()
file(MAKE_DIRECTORY ${WORK}/corpus/${HARNESS} ${WORK}/artifacts)
execute_process(COMMAND ${FUZZER} -max_total_time=${seconds} -max_len=4096 -timeout=10
                        -rss_limit_mb=2048 -print_final_stats=1
                        -artifact_prefix=${WORK}/artifacts/${HARNESS}- ${WORK}/corpus/${HARNESS}
                        ${SEEDS}
                RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${HARNESS} failed (${status}); its input is in ${WORK}/artifacts")
endif()
