# The two commands of the README:
#   make run    builds tessex and starts it on the bundled sample levels
#   make test   builds everything, normally and under the sanitizers, with
#               warnings as errors, and runs every test
# and the others:
#   make install PREFIX=P   the programs, levels and manual pages under P
#                           (default /usr/local), from a Release build
#   make package            the Debian package build-release/tessik_*.deb
#   make build-clang        every target in Release with clang++
#   make fuzz               each fuzz target for FUZZ_SECONDS (default 60)
#   make fuzz-check         the fuzz targets under libFuzzer over their corpora
#   make bench              the benchmarks
#   make web                the web edition's site in build-web/site (emscripten)
#   make serve              serves that site on http://127.0.0.1:8000/
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
# Warnings as errors: make test turns them on (and so does CI); otherwise a
# build tree keeps what it was configured with, off in a fresh one.
WERROR ?=
werror = $(if $(WERROR),-DTESS_WERROR=$(WERROR))
test: WERROR = ON

.PHONY: all run test check-deps check-run-deps build build-asan build-release build-clang build-fuzz \
        install package fuzz fuzz-check bench web serve clean

all: build

check-deps:
	@sh tools/checkdeps

# make run needs only what configuring the tree and building tessex take.
check-run-deps:
	@sh tools/checkdeps --run

# The everyday tree, configured alike for make build and make run.
# make test also names the web edition's site, which the browser tests load.
# make build turns the tests and benchmarks on, also in a tree that make
# run began; make run leaves a tree that is there as it is, and begins a new
# one without them, so that it needs none of their packages.
test: WEBSITE = $(CURDIR)/build-web/site
configure-build = cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(werror) \
    $(if $(WEBSITE),-DTESS_WEB_SITE=$(WEBSITE)) $(buildparts) $(CMAKE_FLAGS)
build: buildparts = -DBUILD_TESTING=ON -DTESS_BENCH=ON
run: buildparts = $(if $(wildcard build/CMakeCache.txt),,-DBUILD_TESTING=OFF -DTESS_BENCH=OFF)

build: check-deps
	$(configure-build)
	cmake --build build -j $(JOBS)

build-asan: check-deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTESS_SANITIZE=ON $(werror) $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS)

# The programs and their pages alone, as they are installed and packaged.
build-release: check-deps
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTESS_BENCH=OFF $(werror) $(CMAKE_FLAGS)
	cmake --build build-release -j $(JOBS)

build-clang: check-deps
	cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	    $(werror) $(CMAKE_FLAGS)
	cmake --build build-clang -j $(JOBS)

build-fuzz: check-deps
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	    -DTESS_FUZZ=ON $(werror) $(CMAKE_FLAGS)
	cmake --build build-fuzz -j $(JOBS)

# Only tessex and the libraries under it are built, no test nor benchmark.
# The levels are copied into build/play, so that the answer files of a
# session land there and not in the source tree.
run: check-run-deps
	$(configure-build)
	cmake --build build -j $(JOBS) --target tessex
	mkdir -p build/play
	cp -n levels/*.TXT build/play/
	@echo "Levels: $$(cd build/play && ls *.TXT | sed 's/\.TXT$$//' | tr '\n' ' ')"
	cd build/play && ../tessex

# The web edition is built first, so that the browser tests of the native
# tree (which hold the page against the native programs) find its site.
# Every tree's tests run even when one fails, so that one run names every
# failure; a line per tree sums them up, and make fails if any tree did.
test: web build build-asan
	@status=0; summary=""; \
	tree() { name=$$1; shift; echo "== tests of $$name"; \
	    if (cd $$name && "$$@"); then summary="$$summary$$name: passed\n"; \
	    else summary="$$summary$$name: FAILED\n"; status=1; fi; }; \
	tree build ctest --output-on-failure -j $(JOBS); \
	tree build-asan env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --output-on-failure -j $(JOBS); \
	tree build-web ctest --output-on-failure -j $(JOBS); \
	printf "$$summary"; exit $$status

# The web edition, from the same tree through emscripten's cmake. Debian's
# emscripten finds acorn, which its optimiser needs, in Debian's node folder.
# make web builds the site alone; make test adds the library tests, built as
# WebAssembly and run under node.
WEBTESTS ?= OFF
test: WEBTESTS = ON
web: check-deps
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=$(WEBTESTS) \
	    $(werror) $(CMAKE_FLAGS)
	NODE_PATH=/usr/share/nodejs cmake --build build-web -j $(JOBS)

serve:
	python3 tools/serve.py build-web/site $(if $(PORT),--port $(PORT))

install: build-release
	cmake --install build-release --prefix "$(PREFIX)" --strip

package: build-release
	cd build-release && cpack -G DEB
	@ls build-release/tessik_*.deb

fuzz: build-fuzz
	FUZZ_SECONDS=$(FUZZ_SECONDS) sh fuzz/run.sh build-fuzz

fuzz-check: build-fuzz
	cd build-fuzz && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in build/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build build-asan build-release build-clang build-fuzz build-web
