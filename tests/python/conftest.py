def pytest_configure(config):
    config.addinivalue_line("markers", "slow: minutes of work; CTest runs these under the label slow")
