# cmake -DMODULE=glue.js -DWORKER=worker.js -DOUTPUT=worker-bundle.js -P WorkerBundle.cmake
# Wraps the module's glue (with the module inside) and the worker's own code in one
# function. The page loads it with a plain script tag, which works from a file as well as
# from a server, and starts the worker from the function's own source text as a blob.
file(READ "${MODULE}" module)
file(READ "${WORKER}" worker)
file(WRITE "${OUTPUT}.tmp"
  "// Generated from the playground's module and web/page/worker.js; do not edit.\n"
  "function gm720PlaygroundWorker() {\n${module}\n${worker}\n}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
