# Thin entry points; scripts/setup.sh does the work.
BUILD ?= build

.PHONY: build run test benchmark clean

build:
	scripts/setup.sh $(BUILD)

run: build
	cd $(BUILD)/run && ./duskmire-client

test: build
	cd $(BUILD) && ctest --output-on-failure -j $$(nproc)
	cmake -S . -B $(BUILD)-sanitize -G Ninja -DDUSKMIRE_SANITIZE=ON
	cmake --build $(BUILD)-sanitize --target platform_tests engine_tests
	cd $(BUILD)-sanitize && ctest --output-on-failure -j $$(nproc) -L 'platform_tests|engine_tests'

benchmark: build
	cd $(BUILD)/run && ./benchmark

clean:
	rm -rf $(BUILD)
