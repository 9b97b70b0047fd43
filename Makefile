# Thin entry points; scripts/setup.sh does the work.
BUILD ?= build

.PHONY: build run test benchmark clean

build:
	scripts/setup.sh $(BUILD)

run: build
	cd $(BUILD)/run && ./duskmire-client

test: build
	cd $(BUILD) && ctest --output-on-failure -j $$(nproc)

benchmark: build
	cd $(BUILD)/run && ./benchmark

clean:
	rm -rf $(BUILD)
