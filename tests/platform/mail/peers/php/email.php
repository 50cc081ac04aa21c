<?php
// Records the form it was posted, as the mail tests read it back. It sets a session cookie, so
// that a client keeping cookies sends it back with its next post.
setcookie('sessao', 'correio-1');
$record = [
    'method' => $_SERVER['REQUEST_METHOD'],
    'contentType' => $_SERVER['CONTENT_TYPE'] ?? '',
    'raw' => file_get_contents('php://input'),
    'post' => $_POST,
    'files' => count($_FILES),
    'cookies' => $_COOKIE,
];
file_put_contents(__DIR__ . '/record.json', json_encode($record));
echo 'ok';
