# Runs a libFuzzer harness over the seed corpus with new inputs and any crash file kept in a
# scratch folder that is emptied first, so that every run starts from the same state.
# Usage: cmake -DFUZZER=path -DSCRATCH=dir -DCORPUS=dir [-DARGS=a;b] -P run_fuzzer.cmake
foreach(required FUZZER SCRATCH CORPUS)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "run_fuzzer.cmake: ${required} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/corpus ${SCRATCH}/artifacts)
execute_process(COMMAND ${FUZZER} ${ARGS} -artifact_prefix=${SCRATCH}/artifacts/
                        ${SCRATCH}/corpus ${CORPUS}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${status}); the input that failed is in ${SCRATCH}/artifacts")
endif()
