<?php
// A mail script that fails.
http_response_code(500);
echo 'falhou';
